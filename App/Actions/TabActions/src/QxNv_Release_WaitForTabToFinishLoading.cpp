/*
 * Defines the Wait for Browser Tab To Finish Loading action: names for its two ready-state
 * choices, a summary sentence per tab choice, and a script that waits until the chosen tab's page
 * reaches the chosen state. perform first validates the tab choice with checkTabSelection. It then
 * runs applescriptLines through an action runner and returns the script's boolean as the result,
 * so running out of looks gives false rather than an error. Unlike the other tab actions it has no
 * pause after success.
 */
#include "TabActions/QxNv_Release_WaitForTabToFinishLoading.h"

#include "Intents/OptionTexts.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {


namespace {
// Key prefix shared by the type name and both case texts.
constexpr std::string_view readyStateTextsName = "WaitForTabToFinishLoading.DocumentReadyState";
} // namespace

LocalizedText AppEnumDefinition<WaitForTabToFinishLoading_DocumentReadyState>::typeDisplayRepresentation() {
    return optionTypeText(readyStateTextsName, "Document ready state",
                                      "Name of the loading stage a tab's page is waited for");
}

const std::vector<AppEnumCase<WaitForTabToFinishLoading_DocumentReadyState>>&
AppEnumDefinition<WaitForTabToFinishLoading_DocumentReadyState>::allCases() {
    using enum WaitForTabToFinishLoading_DocumentReadyState;
    // applescriptLines passes rawValue of the chosen case into the script as a quoted string, so
    // these identifier strings are what the script waits for.
    static const std::vector<AppEnumCase<WaitForTabToFinishLoading_DocumentReadyState>> cases{
        optionCase(readyStateTextsName, interactive, "interactive", "can be interacted with",
                   "Completes \"Wait until the page \u2026\": the page is usable, images may still be loading"),
        optionCase(readyStateTextsName, complete, "complete", "is fully loaded",
                   "Completes \"Wait until the page \u2026\": the page and everything on it has loaded"),
    };
    return cases;
}

LocalizedText QxNv_Release_WaitForTabToFinishLoading::title() const {
    return {"intent.WaitForTabToFinishLoading.title", "Wait for Browser Tab To Finish Loading",
            "Name of the action that waits until a tab's page has loaded"};
}

ParameterSummary QxNv_Release_WaitForTabToFinishLoading::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(
        tabSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence("intent.WaitForTabToFinishLoading.parameterSummary.tabSelection.specificTab ",
                                  "Wait for ${tabSelection} ${targetTab} to finish loading",
                                  {&tabSelection, &targetTab}, {&readyState}))},
        S::sentence("intent.WaitForTabToFinishLoading.parameterSummary.tabSelection.defaultCase ",
                    "Wait for ${tabSelection} in ${targetContext} to finish loading", {&tabSelection, &targetContext},
                    {&readyState}));
}

std::vector<std::string> QxNv_Release_WaitForTabToFinishLoading::applescriptLines() const {
    // state comes only from the two cases above, e.g. "complete".
    const std::string state = rawValue(readyState.value());
    if (tabSelection.value() == TabSelectionOption::specificTab) {
        // The tab is found by its identifier. If nothing matches, the script returns failure with
        // the tabNotFound code, which the run reports as AppleScriptRuntimeError.tabNotFound. Only
        // the first element of the lookup, the native tab, is kept.
        return {windowCountGuardSnippet(),
                "set tabID to \"" + identifierLiteralContent(*targetTab.value()) + "\"\n"
                "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)\n"
                "if nativeObjects is missing value or nativeObjects is null then\n"
                "  return failure(" + std::to_string(rawValue(AppleScriptRuntimeError::tabNotFound)) + ")\n"
                "end if\n"
                "\n"
                "set {nativeTab} to nativeObjects\n"
                "\n"
                "return my waitForTabReadyState(nativeTab, \"" + state + "\")"};
    }
    // The front tab is used after the same window-count guard, so a browser without windows fails
    // with noOpenWindows.
    return {windowCountGuardSnippet(), std::string(frontVariablesLine),
            "return my waitForTabReadyState(FRONT_TAB, \"" + state + "\")"};
}

std::expected<IntentResult, IntentError> QxNv_Release_WaitForTabToFinishLoading::perform() {
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    auto runner = startActionRunner(applescriptLines(), targetContext.value());
    // True when the state was reached and false when the script gave up; only failures of the run
    // itself become errors.
    const auto reached = runner->runReturningBool();
    if (!reached) return std::unexpected(actionError(reached.error()));
    return IntentResult::result(*reached);
}

} // namespace navorel
