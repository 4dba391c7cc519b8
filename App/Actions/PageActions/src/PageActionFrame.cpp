/*
 * Builds and runs the JavaScript of page actions: the shared parameter texts, the escaping that
 * puts user text into a JavaScript string, the AppleScript that picks the tab, and the runner that
 * carries both. runPageAction is the shared path. It checks the required text, then the tab
 * choice, then the action's own check. It then arms the delayed shutdown, composes the script and
 * runs it through makePageActionRunner and runPageActionRunner. The first failing step's error is
 * the result; otherwise the page's texts come back with the runner's empty-return marker.
 */
#include "PageActions/PageActionFrame.h"

#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "StringExtensions/StringExtensions.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

// Plain one-line ASCII input with no autocorrect, smart quotes or smart dashes, so a selector or
// label reaches the page with the characters the user typed.
InputOptions pageTextInputOptions() {
    return {
        .keyboardType = KeyboardType::asciiCapable,
        .capitalizationType = CapitalizationType::none,
        .multiline = false,
        .autocorrect = false,
        .smartQuotes = false,
        .smartDashes = false,
    };
}

ParameterDefinition<std::string> cssSelectorParameter() {
    return {
        .name = "cssSelector",
        .title = {"intent.general.parameter.cssSelector.title", "CSS selector",
                  "Title of the CSS selector that finds an element of the page"},
        .description = LocalizedText{"intent.general.parameter.cssSelector.description",
                                     "Any CSS selector (see https://developer.mozilla.org/en-US/docs/Web/CSS/"
                                     "CSS_selectors for more info).",
                                     "Help text of the CSS selector; keep the link"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.cssSelector.requestValueDialog",
                                            "Please specify the CSS selector",
                                            "Question when a page action has no CSS selector"},
        .inputOptions = pageTextInputOptions(),
    };
}

// Starts from the shared pause definition and replaces only its title and description, keyed under
// "intent.<action>.parameter.pauseAfterSucessInSeconds."; for "ScrollToElement" the title key is
// "intent.ScrollToElement.parameter.pauseAfterSucessInSeconds.title".
ParameterDefinition<PauseOption> pauseAfterSucessParameter(std::string_view action, std::string englishTitle,
                                                           std::string englishDescription) {
    auto definition = pauseAfterSucessParameter();
    const std::string stem = "intent." + std::string(action) + ".parameter.pauseAfterSucessInSeconds.";
    definition.title = {stem + "title", std::move(englishTitle), "Title of the pause an action takes after it succeeded"};
    definition.description =
        LocalizedText{stem + "description", std::move(englishDescription), "Help text of the pause after success"};
    return definition;
}

// Only the check trims: a blank value answers the parameter's needs-value error, and a passing
// value is not changed.
std::expected<void, IntentError> checkRequiredText(const Parameter<std::string>& text) {
    if (isBlank(text.value())) return std::unexpected(text.needsValueError());
    return {};
}

// Wraps the text in a String.raw template so backslashes and quotes reach the page as typed. A
// backslash, a backtick or a "${" would escape, close or interpolate, so each is written as an
// interpolated string holding itself; "a`b" becomes String.raw`a${"`"}b`.
std::string rawStringLiteral(std::string_view text) {
    std::string literal = "String.raw`";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            literal += R"(${"\\"})";
        } else if (text[i] == '`') {
            literal += R"(${"`"})";
        } else if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            // The "{" is consumed with the "$", so "$${x}}" becomes String.raw`$${"${"}x}}`: the
            // first "$" is followed by "$" and stays plain.
            literal += R"(${"${"})";
            ++i;
        } else {
            literal += text[i];
        }
    }
    return literal + "`";
}

std::string_view javascriptBoolean(bool value) { return value ? "true" : "false"; }

// "f(x)" gives "return [\n  f(x)\n]", so the page function's answer comes back as the first text
// of a list.
std::string returnedInList(std::string_view call) { return "return [\n  " + std::string(call) + "\n]"; }

std::string pageJavascriptPayload(TabSelectionOption tabSelection, const std::optional<BrowserTabEntity>& targetTab) {
    // A specific tab with no tab entity falls back to the front tab; in runPageAction the tab
    // check runs before this point.
    if (tabSelection == TabSelectionOption::specificTab && targetTab) return specificTabJavascriptPayload(targetTab->fullID);
    return frontTabJavascriptPayload();
}

std::shared_ptr<Scriptacular> makePageActionRunner(std::string javascript, TabSelectionOption tabSelection,
                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                   const TargetContext& targetContext, double jsExecutionTimeout) {
    // The runner gets no arguments and is not standalone AppleScript, so the JavaScript runs
    // inside the tab payload.
    auto runner = Scriptacular::create(pageJavascriptPayload(tabSelection, targetTab), {}, std::move(javascript),
                                       targetContext, false);
    runner->applescript.jsExecutionTimeout = jsExecutionTimeout;
    return runner;
}

std::expected<PageJavascriptResult, ActionError> runPageActionRunner(Scriptacular& runner) {
    auto texts = runner.runReturningStrings();
    if (!texts) return std::unexpected(actionError(texts.error()));
    // An empty list is reported as unparsable JavaScript, which lets callers read texts.front()
    // without checking the size.
    if (texts->empty()) return std::unexpected(actionError(JavascriptError::unableToParseJS()));
    // The marker travels with the texts so a caller can tell a run that returned nothing from one
    // that returned text.
    return PageJavascriptResult{std::move(*texts), runner.javascript.returnValueOnEmptyReturnButSuccessfulRun};
}

std::expected<PageJavascriptResult, IntentError> runPageAction(PageActionTab tab, const PageActionScript& script) {
    // The text is checked first, so a missing text is asked for before a missing tab.
    if (script.requiredText) {
        if (auto checked = checkRequiredText(*script.requiredText); !checked) return std::unexpected(checked.error());
    }
    if (auto checked = checkTabSelection(tab.tabSelection, tab.targetTab, tab.targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    if (script.check) {
        if (auto checked = script.check(); !checked) return std::unexpected(checked.error());
    }
    // Armed only after every check passed and before composing: a refused check leaves it unarmed,
    // a failed compose leaves it armed.
    activateDelayedShutdownForAction();
    auto javascript = script.javascript();
    if (!javascript) return std::unexpected(javascript.error());
    auto runner = makePageActionRunner(std::move(*javascript), tab.tabSelection.value(), tab.targetTab.value(),
                                       tab.targetContext.value(), script.jsExecutionTimeout);
    auto ran = runPageActionRunner(*runner);
    if (!ran) return std::unexpected(ran.error());
    return std::move(*ran);
}

// Only the first text counts, compared case-insensitively: "TRUE" answers true, " true" and an
// empty list do not.
bool answeredTrue(const std::vector<std::string>& texts) { return !texts.empty() && lowercased(texts.front()) == "true"; }

} // namespace navorel
