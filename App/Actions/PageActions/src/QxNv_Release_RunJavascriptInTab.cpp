#include "PageActions/QxNv_Release_RunJavascriptInTab.h"

#include "RunningAppleScript/JavascriptSyntaxCheck.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_RunJavascriptInTab::title() const {
    return {"intent.RunJavascriptInTab.title", "Run JavaScript", "Name of the action that runs the user's JavaScript in a tab"};
}

ParameterSummary QxNv_Release_RunJavascriptInTab::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.RunJavascriptInTab.parameterSummary.tabSelection.";
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence(stem + "specificTab ", "Run ${jsCode} in ${tabSelection} ${targetTab}",
                                                 {&jsCode, &tabSelection, &targetTab}))},
                       S::sentence(stem + "defaultCase ", "Run ${jsCode} in ${tabSelection} of ${targetContext}",
                                   {&jsCode, &tabSelection, &targetContext}));
}

std::expected<IntentResult, IntentError> QxNv_Release_RunJavascriptInTab::perform() {
    // Caught before the run, a typo costs no browser round trip and gets the
    // engine's own message rather than an empty result.
    const auto syntaxChecked = [this]() -> std::expected<void, IntentError> {
        auto syntaxError = javascriptSyntaxError(jsCode.value());
        // A check that cannot run stops the action as a failed check does,
        // saying why, rather than letting unchecked code through.
        if (!syntaxError) {
            return std::unexpected(actionError(
                JavascriptError::syntaxException("The syntax check could not run: " + syntaxError.error().message())));
        }
        if (*syntaxError) return std::unexpected(actionError(JavascriptError::syntaxException(std::move(**syntaxError))));
        return {};
    };
    // The user's code goes to the page exactly as entered.
    const auto ran = runPageAction({tabSelection, targetTab, targetContext},
                                   {.requiredText = &jsCode,
                                    .check = syntaxChecked,
                                    .javascript = [this] { return jsCode.value(); }});
    if (!ran) return std::unexpected(ran.error());
    if (ran->texts.front() == ran->returnValueOnEmptyReturnButSuccessfulRun) {
        return IntentResult::result(std::vector<std::string>{});
    }
    return IntentResult::result(ran->texts);
}

} // namespace navorel
