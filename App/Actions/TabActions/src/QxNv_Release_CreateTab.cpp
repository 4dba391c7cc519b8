/*
 * The Create Empty Browser Tab action opens a new tab in the front window, in a new window, or in
 * a window handed to the action, and publishes that window choice as an app enum. perform adopts
 * the given window's browser only for the specific-window choice. It then runs the lines
 * applescriptLines picks for the choice and returns the new tab as an entity bound to the runner's
 * browser.
 */
#include "TabActions/QxNv_Release_CreateTab.h"

#include "Intents/OptionTexts.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {


namespace {
// All texts of the window choice are keyed under this name.
constexpr std::string_view windowTypeTextsName = "CreateTab.WindowTypeOption";
} // namespace

LocalizedText AppEnumDefinition<CreateTab_WindowTypeOption>::typeDisplayRepresentation() {
    return optionTypeText(windowTypeTextsName, "Target window", "Name of the choice of window for a new tab");
}

const std::vector<AppEnumCase<CreateTab_WindowTypeOption>>& AppEnumDefinition<CreateTab_WindowTypeOption>::allCases() {
    using enum CreateTab_WindowTypeOption;
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const std::vector<AppEnumCase<CreateTab_WindowTypeOption>> cases{
        optionCase(windowTypeTextsName, frontWindow, "frontWindow", "frontmost window",
                   "The new tab opens in the browser's front window"),
        optionCase(windowTypeTextsName, newWindow, "newWindow", "new window", "The new tab opens in a new window"),
        optionCase(windowTypeTextsName, specificWindow, "specificWindow", "specific window",
                   "The new tab opens in a window handed to the action"),
    };
    return cases;
}

LocalizedText QxNv_Release_CreateTab::title() const {
    return {"intent.CreateTab.title", "Create Empty Browser Tab", "Name of the action that opens a new, empty tab"};
}

// With specificWindow the summary names the given window; every other choice names the browser.
ParameterSummary QxNv_Release_CreateTab::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(windowType,
                       {S::whenValue(WindowTypeOption::specificWindow,
                                     S::sentence("intent.CreateTab.parameterSummary.windowType.specificWindow ",
                                                 "Create an empty tab in ${targetWindow} (${windowType})",
                                                 {&targetWindow, &windowType}))},
                       S::sentence("intent.CreateTab.parameterSummary.windowType.defaultCase ",
                                   "Create an empty tab in ${targetContext}, ${windowType}", {&targetContext, &windowType}));
}

// Each window choice gets its own lines. Only the front-window path includes the window-count
// guard and the front variables line. The new-window path makes its own window, and the
// specific-window path looks up its window by id.
std::vector<std::string> QxNv_Release_CreateTab::applescriptLines() const {
    switch (windowType.value()) {
    case WindowTypeOption::newWindow:
        // The window is the one this make made: the front window, read
        // afterwards, may be one another workflow made meanwhile.
        return {"set newWindow to make document\n"
                "set newTab to first item in tabs of newWindow\n"
                "return success(my makeBrowserTabData(newTab, newWindow, null))"};
    case WindowTypeOption::specificWindow:
        // Dereferences targetWindow, which must hold a window. perform runs adoptBrowserOf for
        // this choice before building the lines.
        return {specificWindowSnippet(targetWindow.value()->id()),
                "set newTab to my createTabInWindow(REQUESTED_WINDOW, null)\n"
                "return success(my makeBrowserTabData(newTab, REQUESTED_WINDOW, null))"};
    // Leaving the switch sends frontWindow, and any value not listed, to the front-window lines
    // below.
    case WindowTypeOption::frontWindow:
        break;
    }
    return {windowCountGuardSnippet(), std::string(frontVariablesLine),
            "set newTab to my createTabInWindow(FRONT_WINDOW, null)\n"
            "return success(my makeBrowserTabData(newTab, FRONT_WINDOW, null))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_CreateTab::perform() {
    // Only a specific window names a browser to adopt. Every other choice keeps the targetContext
    // the user chose.
    if (windowType.value() == WindowTypeOption::specificWindow) {
        if (auto adopted = adoptBrowserOf(targetWindow, targetContext); !adopted) return std::unexpected(adopted.error());
    }
    auto runner = startActionRunner(applescriptLines(), targetContext.value());
    const auto created = runner->runReturningTabData();
    if (!created) return std::unexpected(actionError(created.error()));
    return IntentResult::result(makeBrowserTabEntity(*created, runner->targetContext));
}

} // namespace navorel
