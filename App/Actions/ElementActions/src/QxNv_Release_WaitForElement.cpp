/*
 * Defines the Wait for Element action and its two option sets. The timeout option has eleven
 * cases, from no wait up to 20 seconds in 2-second steps, and each has a raw value such as "4.0".
 * The on-failure option chooses between answering false and raising an error. The action's
 * parameters default to 10 seconds and to raising an error. perform sends the script built by
 * javascriptText to the chosen tab through runPageAction, then turns the page's answer into true,
 * false or a pageElementNotFound error, as onFailure says.
 */
#include "ElementActions/QxNv_Release_WaitForElement.h"

#include "Intents/OptionTexts.h"
#include "PageActions/PageActionFrame.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {


namespace {
// Texts name shared by the timeout type and all of its cases, so their localization keys sit under
// one prefix; onFailureTextsName does the same for the other option.
constexpr std::string_view timeoutTextsName = "WaitForElement.TimeoutOption";
constexpr std::string_view onFailureTextsName = "WaitForElement.OnFailureOption";
} // namespace

LocalizedText AppEnumDefinition<WaitForElement_TimeoutOption>::typeDisplayRepresentation() {
    return optionTypeText(timeoutTextsName, "Timeout", "Name of the longest wait for a page element");
}

// The vector is built once, on the first call, and returned by reference. Its order is the order
// in which the options are listed. Each case's raw value string, such as "10.0", is the text that
// later reaches the page script as a number.
const std::vector<AppEnumCase<WaitForElement_TimeoutOption>>& AppEnumDefinition<WaitForElement_TimeoutOption>::allCases() {
    using enum WaitForElement_TimeoutOption;
    // One help text serves the ten timed cases; p00 has its own because it does not wait at all.
    static const std::string comment = "The longest wait for a page element, in seconds";
    static const std::vector<AppEnumCase<WaitForElement_TimeoutOption>> cases{
        optionCase(timeoutTextsName, p00, "p00", "0.0", "no wait", "The page element is looked for once, at once"),
        optionCase(timeoutTextsName, p02, "p02", "2.0", "2 secs", comment),
        optionCase(timeoutTextsName, p04, "p04", "4.0", "4 secs", comment),
        optionCase(timeoutTextsName, p06, "p06", "6.0", "6 secs", comment),
        optionCase(timeoutTextsName, p08, "p08", "8.0", "8 secs", comment),
        optionCase(timeoutTextsName, p10, "p10", "10.0", "10 secs", comment),
        optionCase(timeoutTextsName, p12, "p12", "12.0", "12 secs", comment),
        optionCase(timeoutTextsName, p14, "p14", "14.0", "14 secs", comment),
        optionCase(timeoutTextsName, p16, "p16", "16.0", "16 secs", comment),
        optionCase(timeoutTextsName, p18, "p18", "18.0", "18 secs", comment),
        optionCase(timeoutTextsName, p20, "p20", "20.0", "20 secs", comment),
    };
    return cases;
}

LocalizedText AppEnumDefinition<WaitForElement_OnFailureOption>::typeDisplayRepresentation() {
    return optionTypeText(onFailureTextsName, "On failure, do\u2026",
                                          "Name of what Wait for Element does when the element did not come in time");
}

const std::vector<AppEnumCase<WaitForElement_OnFailureOption>>& AppEnumDefinition<WaitForElement_OnFailureOption>::allCases() {
    using enum WaitForElement_OnFailureOption;
    // The two cases come in this order, returnFalse then raiseError; the action's default of
    // raiseError is set in onFailureParameter.
    static const std::vector<AppEnumCase<WaitForElement_OnFailureOption>> cases{
        optionCase(onFailureTextsName, returnFalse, "returnFalse", "return `NO`",
                   "The action answers false and the workflow goes on; keep `NO`"),
        optionCase(onFailureTextsName, raiseError, "raiseError", "show error", "The workflow stops with an error"),
    };
    return cases;
}

// With no timeout given, the action waits 10 seconds. p10's raw value "10.0" is written into the
// script and is also passed as the page action's execution timeout.
ParameterDefinition<WaitForElement_TimeoutOption> QxNv_Release_WaitForElement::timeoutParameter() {
    return {
        .name = "timeout",
        .title = {"intent.WaitForElement.parameter.timeout.title", "Max. wait time",
                  "Title of the longest wait for a page element"},
        .description = LocalizedText{"intent.WaitForElement.parameter.timeout.description",
                                     "Set the maximum time to wait for the element.",
                                     "Help text of the longest wait for a page element"},
        .defaultValue = TimeoutOption::p10,
    };
}

// Because the default raises an error, a missing element stops the workflow unless the user picks
// returnFalse.
ParameterDefinition<WaitForElement_OnFailureOption> QxNv_Release_WaitForElement::onFailureParameter() {
    return {
        .name = "onFailure",
        .title = {"intent.WaitForElement.parameter.onFailure.title", "If element can't be found",
                  "Title of what Wait for Element does when the element did not come in time"},
        .description = LocalizedText{"intent.WaitForElement.parameter.onFailure.description",
                                     "If the element wasn't found in the allotted time, should the workflow stop and "
                                     "show an error, or should the error be ignored?",
                                     "Help text of what Wait for Element does when the element did not come in time"},
        .defaultValue = OnFailureOption::raiseError,
    };
}

LocalizedText QxNv_Release_WaitForElement::title() const {
    return {"intent.WaitForElement.title", "Wait for Element To Be Available",
            "Name of the action that waits until a page element is there"};
}

// With specificTab, the sentence names the chosen tab. Every other tab selection falls to the
// default sentence, which names the browser context instead. Both sentences list timeout and
// onFailure apart from the placeholders they fill.
ParameterSummary QxNv_Release_WaitForElement::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence("intent.WaitForElement.parameterSummary.tabSelection.specificTab ",
                                                 "Wait for ${cssSelector} in ${tabSelection} ${targetTab}",
                                                 {&cssSelector, &tabSelection, &targetTab}, {&timeout, &onFailure}))},
                       S::sentence("intent.WaitForElement.parameterSummary.tabSelection.defaultCase ",
                                   "Wait for ${cssSelector} in ${tabSelection} of ${targetContext}",
                                   {&cssSelector, &tabSelection, &targetContext}, {&timeout, &onFailure}));
}

// For selector "#results li" and p10 the text is "return [\n  await waitForPageElement(\n
// String.raw`#results li`,\n    10.0\n  )\n]". rawStringLiteral writes the selector so that
// backticks, backslashes and "${" reach the page unchanged. The timeout goes in as its bare raw
// value, which is a JavaScript number.
std::string QxNv_Release_WaitForElement::javascriptText() const {
    return returnedInList("await waitForPageElement(\n    " + rawStringLiteral(cssSelector.value()) + ",\n    " +
                          rawValue(timeout.value()) + "\n  )");
}

std::expected<IntentResult, IntentError> QxNv_Release_WaitForElement::perform() {
    // The script polls for the page's answer as long as the page waits (and
    // at least its one second), so an answer given at the limit is still read.
    const auto answer = runPageAction({tabSelection, targetTab, targetContext},
                                      {.requiredText = &cssSelector,
                                       .javascript = [this] { return javascriptText(); },
                                       .jsExecutionTimeout = doubleValue(timeout.value())});
    // Failures of the page action itself pass through unchanged whatever onFailure says, for
    // example no open windows or a page that changed mid-run.
    if (!answer) return std::unexpected(answer.error());
    // The answer counts as found only when it reads true, letter case aside ("TRUE" and "tRuE"
    // both do). Any other text counts as not found, including an error message from a bad
    // selector.
    if (answeredTrue(answer->texts)) return IntentResult::result(true);
    // Not found: raiseError turns this into pageElementNotFound; with returnFalse the action
    // answers false and the workflow goes on.
    if (onFailure.value() == OnFailureOption::raiseError) {
        return std::unexpected(actionError(AppleScriptRuntimeError::pageElementNotFound));
    }
    return IntentResult::result(false);
}

} // namespace navorel
