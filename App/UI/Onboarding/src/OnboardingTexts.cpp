/*
 * Builds the onboarding pages' Markdown texts. Each function looks up a localized text by key,
 * with an English default and a translator note that ends with the keepNames sentence, and then
 * fills every numbered %1$@ place with the application name through filled. The texts take no
 * input other than the name, so each call rebuilds the same text for the current language.
 */
#include "AppDetails/AppDetails.h"
#include "Localization/Localization.h"
#include "Onboarding/OnboardingSteps.h"

namespace navorel {

namespace {

// Fills the numbered "%N$@" places of a translated text with `values`.
std::string filled(std::string text, const std::vector<std::string>& values) {
    // Values are placed in order, so place %1$@ is filled before %2$@; a value that itself
    // contains "%2$@" would be filled by the later pass.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string place = "%" + std::to_string(i + 1) + "$@";
        // The search resumes just after the inserted value, so a value that contains its own place
        // is not expanded again; for example, "%1$@ or %1$@" with {"X"} becomes "X or X" after two
        // replacements.
        for (auto at = text.find(place); at != std::string::npos; at = text.find(place, at + values[i].size()))
            text.replace(at, place.size(), values[i]);
    }
    return text;
}

// This sentence is appended to each page's translator note, so that translations keep the name,
// the Markdown markers and the command lines unchanged.
constexpr std::string_view keepNames =
    " Keep the application name, the Markdown markers and the command lines as they are.";

} // namespace

// The name is read once and fills every %1$@ place of the introduction, which uses that place
// several times.
std::string onboardingIntroductionText() {
    const auto& name = AppDetails::name();
    return filled(
        localized("onboarding.introduction.overview.message",
                  "## 1. Setup: What And Why\n\n### TL;DR:\n\n%1$@ carries out your workflows' actions in your "
                  "browsers. It drives each browser through the browser's own debugging port.\n\nIn the next step, "
                  "we'll check your browsers one by one. Let's go!\n\n---\n\n### What we'll do in this setup\n\n"
                  "In order for %1$@ to work, there is one step you need to complete during this setup:\n\n"
                  "1. Let %1$@ reach every browser you want to use through its debugging port.\n\nOn Linux, %1$@ "
                  "needs no further permission: the desktop's accessibility bus is already on. A debugging port lets "
                  "a program control that browser, so only start a browser with one for programs you trust. "
                  "**I promise that %1$@ will only use it to work with your browsers, nothing else.**",
                  std::string("Onboarding introduction page.") + std::string(keepNames)),
        {name});
}

// The page text refers to the crossed-out state that the browser rows show for a browser that
// cannot be reached yet.
std::string onboardingBrowserPermissionsInstructions() {
    return filled(
        localized("onboarding.browserAccess.instructions",
                  "## 2. Let %1$@ Reach Your Browsers\n\nNow the setup will reach every installed and supported "
                  "browser through its debugging port, once per browser, and check that %1$@ can control it. "
                  "**A browser marked with a cross cannot be reached yet: start it as shown below, then check again.**",
                  std::string("Onboarding browser-access page instructions.") + std::string(keepNames)),
        {AppDetails::name()});
}

// The example command line sits inside backticks, so Markdown shows it verbatim; the quoted $HOME
// is left for the user's shell to expand.
std::string onboardingDebuggingPortInstructions() {
    return filled(
        localized("onboarding.browserAccess.debuggingPort",
                  "%1$@ controls a Chromium-family browser through its remote-debugging port. A browser that is not "
                  "running is started by %1$@ with a profile folder of its own. To use a browser you start yourself, "
                  "start it with its own profile folder and a debugging port, for example:\n\n"
                  "`chromium --user-data-dir=\"$HOME/.config/chromium-navorel\" --remote-debugging-port=0`\n\n"
                  "Your everyday profile cannot be used this way: current browsers refuse a debugging port on their "
                  "default profile folder.",
                  std::string("Onboarding browser-access page: how a browser becomes controllable.") +
                      std::string(keepNames)),
        {AppDetails::name()});
}

// The emoji are written as \U escapes, so the source stays ASCII; the command names are kept
// verbatim so that they match the front end's commands.
std::string onboardingCompleteMessage() {
    return filled(
        localized("onboarding.finished.message",
                  "## Well Done, You're Good To Go! \U0001F389\n\n%1$@'s actions are now set up! I hope you'll find "
                  "them useful.\n\nThe workflow front end **navorel-actions** runs them: `navorel-actions list` shows "
                  "every action, `navorel-actions describe <Action>` its parameters, and `navorel-actions run "
                  "<Action>` runs one.\n\nIf you have any questions or suggestions, please let me know! You'll find "
                  "my contact information in the main window of this app.\n\nTake care,\nTalvern "
                  "\U0001F596\U0001F3FC",
                  std::string("Onboarding closing page.") + std::string(keepNames)),
        {AppDetails::name()});
}

} // namespace navorel
