/*
 * Opens a new browser window, standard or private, optionally at a URL and with a name, and
 * answers it as a window entity. applescriptLines picks one of three scripts: Safari standard,
 * Safari private, or a Chromium-family form used for every other target, the frontmost-browser
 * choice included. perform checks the URL, runs the script, and for Safari stores the given name
 * against the new window's full identifier, because only the Chromium-family script sends the name
 * to the browser. It then waits the chosen pause and answers the window.
 */
#include "WindowActions/QxNv_Release_CreateWindow.h"

#include "Intents/OptionTexts.h"
#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "State/UserDefaultsManager.h"
#include "StringExtensions/StringExtensions.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {


namespace {

// Key stem of the window-type texts; the tests show the keys it yields under
// appEnum.CreateWindow.WindowTypeOption.
constexpr std::string_view windowTypeTextsName = "CreateWindow.WindowTypeOption";
// Compared with the chosen target's id; the frontmost-browser choice never equals it, even when
// Safari is in front.
constexpr std::string_view safariIdentifier = "com.apple.safari";

// A value between the double quotes of a script line stays one literal,
// whatever it holds.
std::string stringLiteral(std::string_view text) { return "\"" + appleScriptLiteralContent(text) + "\""; }

} // namespace

LocalizedText AppEnumDefinition<CreateWindow_WindowTypeOption>::typeDisplayRepresentation() {
    return optionTypeText(windowTypeTextsName, "Window type",
                                         "Name of the choice between a standard and a private window");
}

const std::vector<AppEnumCase<CreateWindow_WindowTypeOption>>& AppEnumDefinition<CreateWindow_WindowTypeOption>::allCases() {
    using enum CreateWindow_WindowTypeOption;
    // Built once, on the first call. The raw values standardWindow and privateWindow are what gets
    // stored, and a raw value such as incognito matches no case here.
    static const std::vector<AppEnumCase<CreateWindow_WindowTypeOption>> cases{
        optionCase(windowTypeTextsName, standardWindow, "standardWindow", "standard window",
                   "The new window is an ordinary one"),
        optionCase(windowTypeTextsName, privateWindow, "privateWindow", "private window",
                   "The new window is a private (incognito) one"),
    };
    return cases;
}

LocalizedText QxNv_Release_CreateWindow::title() const {
    return {"intent.CreateWindow.title", "Create Browser Window", "Name of the action that opens a new browser window"};
}

ParameterSummary QxNv_Release_CreateWindow::parameterSummary() const {
    return ParameterSummary::sentence("intent.CreateWindow.parameterSummary ",
                                      "Create ${windowType} named ${name} with ${newURL} in ${targetContext}",
                                      {&name, &newURL, &targetContext, &windowType}, {&pauseAfterSucessInSeconds});
}

std::vector<std::string> QxNv_Release_CreateWindow::applescriptLines(std::string_view url) const {
    const bool isPrivate = windowType.value() == WindowTypeOption::privateWindow;
    // The browser as the user chose it: the frontmost browser gets the
    // Chromium-family lines, whichever browser is in front.
    if (targetContext.value().id() == safariIdentifier) {
        // Only when __createPrivateWindow answers true are the front variables read, the URL set
        // and the record returned. An empty URL leaves an empty line inside that block.
        if (isPrivate) {
            return {"activate\n"
                    "if my __createPrivateWindow() then\n"
                    "  delay 0.4",
                    std::string(frontVariablesLine),
                    url.empty() ? std::string() : "set URL of FRONT_TAB to " + stringLiteral(url),
                    "  return success(my makeBrowserWindowData(FRONT_WINDOW))\n"
                    "end if"};
        }
        // A standard Safari window is made as a document with the URL as its property, and the
        // name is not part of this script.
        return {"activate", url.empty() ? std::string("make document") : "make document with properties {URL: " + stringLiteral(url) + "}",
                "return success(my makeBrowserWindowData(front window))"};
    }
    // Chromium-family targets get the mode and the name as properties of the new window, with a
    // missing name sent as an empty string. The URL is then set on the window's first tab after
    // the delay.
    return {"set nativeWindow to make window with properties {   mode: " +
                stringLiteral(isPrivate ? "incognito" : "normal") + ",   given name: " + stringLiteral(name.value().value_or("")) +
                " }\n"
                "delay 0.8",
            url.empty() ? std::string() : "set URL of first tab in nativeWindow to " + stringLiteral(url),
            "return success(my makeBrowserWindowData(nativeWindow))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_CreateWindow::perform() {
    activateDelayedShutdownForAction();

    // Blank means no URL; anything else must be a web or file address as entered.
    std::string url;
    // A URL that is only whitespace counts as none. Any other text is checked and sent untrimmed,
    // and an invalid one is reported as the newURL parameter needing a value.
    if (newURL.value() && !trimmingWhitespacesAndNewlines(*newURL.value()).empty()) {
        if (!isValidURL(*newURL.value())) return std::unexpected(newURL.needsValueError());
        url = *newURL.value();
    }

    auto runner = makeActionRunner(applescriptLines(url), targetContext.value());
    const auto created = runner->runReturningWindowData();
    if (!created) return std::unexpected(actionError(created.error()));
    const auto window = makeBrowserWindowEntity(*created, runner->targetContext);

    // Chromium-family windows carry their name themselves.
    if (targetContext.value().id() == safariIdentifier && name.value() &&
        !trimmingWhitespacesAndNewlines(*name.value()).empty()) {
        // Safari names are kept in user defaults, keyed by the new window's fullID.
        UserDefaultsManager::shared().setWindowName(*name.value(), window.fullID);
    }
    // The pause comes after the name is stored and before the window is answered.
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result(window);
}

} // namespace navorel
