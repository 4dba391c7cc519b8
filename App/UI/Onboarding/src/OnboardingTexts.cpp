#include "AppDetails/AppDetails.h"
#include "Localization/Localization.h"
#include "Onboarding/OnboardingSteps.h"

namespace navorel {

namespace {

// Fills the numbered "%N$@" places of a translated text with `values`.
std::string filled(std::string text, const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string place = "%" + std::to_string(i + 1) + "$@";
        for (auto at = text.find(place); at != std::string::npos; at = text.find(place, at + values[i].size()))
            text.replace(at, place.size(), values[i]);
    }
    return text;
}

constexpr std::string_view keepNames =
    " Keep the application name, the Markdown markers and the system's own setting names as they are.";

} // namespace

LocalizedLabel completedStepLabel() {
    return {"onboarding.navigation.completedStep.action", "I've done that, continue",
            "Onboarding navigation button shown after the user completes a required setup step."};
}

std::string onboardingIntroductionText() {
    const auto& name = AppDetails::name();
    return filled(
        localized("onboarding.introduction.message",
                  "## 1. Setup: What And Why\n\n### TL;DR:\n\n%1$@ translates your Shortcuts actions into commands "
                  "that your browsers understand. You'll need to tell macOS that it's allowed to do that.\n\nIn the "
                  "next steps, we'll set them up one by one. Let's go!\n\n---\n\n### What we'll do in this "
                  "setup\n\nIn order for %1$@ to work, there are two steps you need to complete during this "
                  "setup:\n\n1. Allow %1$@ to control browser UI elements, via the macOS System Settings.\n2. Enable "
                  "the execution of \"JavaScript from Apple Events\" in each browser you want to use.\n\nPlease "
                  "understand that those permissions allow this app to control your Mac. Only grant them to apps you "
                  "trust. **I promise that %1$@ will only use it to work with your browsers, nothing else.**",
                  std::string("Onboarding introduction page.") + std::string(keepNames)),
        {name});
}

std::string onboardingAccessibilityInstructions() {
    return localized("onboarding.accessibility.instructions",
                     "## 2. Allow Controlling The Browser UI\n\nPlease add the app to macOS System Settings section "
                     "*Privacy & Security* \u2192 *Accessibility*. Open the Settings section, and reveal the app in the "
                     "Finder:",
                     std::string("Onboarding accessibility page instructions.") + std::string(keepNames));
}

std::string onboardingBrowserPermissionsInstructions() {
    return localized("onboarding.browserPermissions.instructions",
                     "## 3. Allow Controlling Browser UI Elements\n\nNow the setup will open every installed and "
                     "supported browser, and ask you once per browser for permission to control it. **Please click "
                     "\"Allow\" in every dialog.**",
                     std::string("Onboarding browser-permission page instructions.") + std::string(keepNames));
}

std::string onboardingDebuggingPortInstructions() {
    return filled(
        localized("onboarding.browserPermissions.debuggingPort",
                  "On Linux, %1$@ controls a Chromium-family browser through its remote-debugging port. A browser "
                  "that is not running is started by %1$@ with a profile folder of its own. To use a browser you "
                  "start yourself, start it with its own profile folder and a debugging port, for "
                  "example:\n\n`google-chrome --user-data-dir=$HOME/.config/google-chrome-automation "
                  "--remote-debugging-port=9222`\n\nYour everyday profile cannot be used this way: current browsers "
                  "refuse a debugging port on their default profile folder.",
                  std::string("Onboarding browser-permission page: how a browser becomes controllable on Linux. "
                              "Keep the command line as it is.") +
                      std::string(keepNames)),
        {AppDetails::name()});
}

std::string onboardingJavaScriptInstructions() {
    const auto& name = AppDetails::name();
    return filled(
        localized("onboarding.javascript.instructions",
                  "## 4. Allow %1$@ To Run JavaScript In Your Browsers\n\n**And, finally:** %1$@ uses JavaScript to "
                  "pull information from web pages into your Shortcuts workflows, to work with forms, and so on. To "
                  "do this, it uses a feature called \"Allow JavaScript from Apple Events\", which must first be "
                  "enabled in each browser.\n\nJust to be clear: It does not work the other way around, it's **not** "
                  "possible for a website to use JavaScript to run Shortcuts etc.!\n\nPlease follow the instructions "
                  "on this FAQ page, which includes the step(s) for each browser along with explanatory screenshots:",
                  std::string("Onboarding JavaScript page instructions.") + std::string(keepNames)),
        {name});
}

std::string onboardingJavaScriptReminder() {
    return filled(localized("onboarding.javascript.reminder",
                            "Make sure to enable it in all browsers you want to use with %1$@.",
                            std::string("Onboarding JavaScript page reminder.") + std::string(keepNames)),
                  {AppDetails::name()});
}

std::string onboardingCompleteMessage() {
    return filled(
        localized("onboarding.complete.message",
                  "## Well Done, You're Good To Go! \U0001F389\n\nThe Shortcuts actions are now set up! I hope you'll "
                  "find them useful.\n\nThis application has already added its actions to the Shortcuts app. To "
                  "create a new shortcut, click the \"Apps\" tab in the right sidebar, then click **%1$@**.\n\nAlso, "
                  "the \"%1$@ Setup\" workflow has served its purpose and may be deleted now.\n\nIf you have any "
                  "questions or suggestions, please let me know! You'll find my contact information in the main "
                  "window of this app.\n\nTake care,\nTalvern \U0001F596\U0001F3FC",
                  std::string("Onboarding closing page.") + std::string(keepNames)),
        {AppDetails::name()});
}

} // namespace navorel
