/*
 * The Get Details of Browser Tab action reads the detailed tab data of the front tab or of a given
 * tab. perform checks the tab choice and runs the script in the resolved browser. It then turns
 * the data into a tab entity, moving it rather than copying it.
 */
#include "TabActions/QxNv_Release_GetDetailsOfTab.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_GetDetailsOfTab::title() const {
    return {"intent.GetDetailsOfTab.title", "Get Details of Browser Tab",
            "Name of the action that reads a tab's page contents and selection"};
}

// With specificTab the summary names the tab itself; any other choice names the browser instead.
ParameterSummary QxNv_Release_GetDetailsOfTab::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence("intent.GetDetailsOfTab.parameterSummary.tabSelection.specificTab ",
                                                 "Get details of ${tabSelection} ${targetTab}",
                                                 {&tabSelection, &targetTab}))},
                       S::sentence("intent.GetDetailsOfTab.parameterSummary.tabSelection.defaultCase ",
                                   "Get details of ${tabSelection} in ${targetContext}", {&tabSelection, &targetContext}));
}

// The specific-tab path looks up the details by id and ends with failure carrying tabNotFound when
// nothing comes back. The front-tab path passes FRONT_TAB_ID from the front variables line and
// returns the result without that check.
std::vector<std::string> QxNv_Release_GetDetailsOfTab::applescriptLines() const {
    if (tabSelection.value() == TabSelectionOption::specificTab) {
        // Dereferences targetTab, which perform's checkTabSelection call precedes.
        return {windowCountGuardSnippet(),
                "set tabData to my makeDetailedBrowserTabDataForID(\"" + identifierLiteralContent(*targetTab.value()) +
                    "\")\n"
                    "if tabData is missing value or tabData is null then\n"
                    "  return failure(" + std::to_string(rawValue(AppleScriptRuntimeError::tabNotFound)) + ")\n"
                    "end if\n"
                    "\n"
                    "return success(tabData)"};
    }
    return {windowCountGuardSnippet(), std::string(frontVariablesLine),
            "return success(my makeDetailedBrowserTabDataForID(FRONT_TAB_ID))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_GetDetailsOfTab::perform() {
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    // targetContext is read after checkTabSelection, which may have replaced it with the given
    // tab's browser.
    auto runner = startActionRunner(applescriptLines(), targetContext.value());
    auto details = runner->runReturningTabData();
    if (!details) return std::unexpected(actionError(details.error()));
    // Moved: the page's texts may be megabytes each.
    return IntentResult::result(makeBrowserTabEntity(std::move(*details), runner->targetContext));
}

} // namespace navorel
