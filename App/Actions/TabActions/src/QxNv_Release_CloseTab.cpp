/*
 * The Close Browser Tab action closes the front tab or a given tab and returns the closed tab's
 * data. perform checks the tab choice first, then runs the lines from applescriptLines in the
 * resolved browser, and turns the returned record into a tab entity bound to the runner's browser.
 */
#include "TabActions/QxNv_Release_CloseTab.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_CloseTab::title() const {
    return {"intent.CloseTab.title", "Close Browser Tab", "Name of the action that closes a browser tab"};
}

// With specificTab the summary names the tab itself; any other choice names the browser instead.
ParameterSummary QxNv_Release_CloseTab::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence("intent.CloseTab.parameterSummary.tabSelection.specificTab ",
                                                 "Close ${tabSelection} ${targetTab}", {&tabSelection, &targetTab}))},
                       S::sentence("intent.CloseTab.parameterSummary.tabSelection.defaultCase ",
                                   "Close ${tabSelection} in ${targetContext}", {&tabSelection, &targetContext}));
}

// In both paths the tab's data is captured before close runs, while the tab still exists. Its
// tabID is then set to "0" in the returned record.
std::vector<std::string> QxNv_Release_CloseTab::applescriptLines() const {
    if (tabSelection.value() == TabSelectionOption::specificTab) {
        // Dereferences targetTab, so a tab must be set. perform calls checkTabSelection before
        // this runs.
        return {windowCountGuardSnippet(),
                specificTabLookupLines(*targetTab.value()) +
                    "\n"
                    "\n"
                    "set tabData to my makeBrowserTabData(nativeTab, nativeWindow, null)\n"
                    "set tabID of tabData to \"0\"\n"
                    "close nativeTab\n"
                    "\n"
                    "return success(tabData)"};
    }
    return {windowCountGuardSnippet(), std::string(frontVariablesLine),
            "set tabData to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\n"
            "set tabID of tabData to \"0\"\n"
            "close FRONT_TAB\n"
            "\n"
            "return success(tabData)"};
}

std::expected<IntentResult, IntentError> QxNv_Release_CloseTab::perform() {
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    // targetContext is read after checkTabSelection, which may have replaced it with the given
    // tab's browser.
    auto runner = startActionRunner(applescriptLines(), targetContext.value());
    const auto closed = runner->runReturningTabData();
    if (!closed) return std::unexpected(actionError(closed.error()));
    return IntentResult::result(makeBrowserTabEntity(*closed, runner->targetContext));
}

} // namespace navorel
