#include "TabActions/QxNv_Release_ReloadTab.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/JavascriptError.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_ReloadTab::title() const {
    return {"intent.ReloadTab.title", "Reload Browser Tab", "Name of the action that reloads a tab's page"};
}

ParameterSummary QxNv_Release_ReloadTab::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence("intent.ReloadTab.parameterSummary.tabSelection.specificTab ",
                                                 "Reload ${tabSelection} ${targetTab}", {&tabSelection, &targetTab},
                                                 {&pauseAfterSucessInSeconds}))},
                       S::sentence("intent.ReloadTab.parameterSummary.tabSelection.defaultCase ",
                                   "Reload ${tabSelection} in ${targetContext}", {&tabSelection, &targetContext},
                                   {&pauseAfterSucessInSeconds}));
}

std::string QxNv_Release_ReloadTab::applescriptPayload() const {
    if (tabSelection.value() == TabSelectionOption::specificTab) {
        return specificTabJavascriptPayload(targetTab.value()->fullID);
    }
    return frontTabJavascriptPayload();
}

std::expected<IntentResult, IntentError> QxNv_Release_ReloadTab::perform() {
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    auto runner = startActionRunner({applescriptPayload()}, targetContext.value(), {}, std::string(reloadJavascript));
    const auto answer = runner->runReturningStrings();
    // The run's mark lives in the page that ran the statement, so a mark that
    // is gone means that page has been replaced: the reload the action asked
    // for, not a failure. A page on a fast server is often replaced before
    // the run's first look.
    const bool reloadedBeforeFirstLook =
        !answer && answer.error() == ScriptRunError(AppleScriptRuntimeError::pageLoadDuringExecution);
    if (!answer && !reloadedBeforeFirstLook) return std::unexpected(actionError(answer.error()));
    // The statement answers nothing, so a finished run holds the runner's
    // empty-result marker; only a list without any text means it never ran.
    if (answer && answer->empty()) return std::unexpected(actionError(JavascriptError::unableToParseJS()));
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result();
}

} // namespace navorel
