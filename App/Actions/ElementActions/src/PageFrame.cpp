/*
 * Implements the page action helpers: text input settings and the CSS selector parameter, checks
 * run before a script, builders of JavaScript source text, and the run itself. A script is wrapped
 * by returnedInList so the page answers a list; makePageActionRunner binds it to the front tab or
 * a chosen tab, and runPageActionRunner turns the strings that come back into a
 * PageJavascriptResult or an ActionError.
 */
#include "PageActions/PageActionFrame.h"

#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel {

// Selectors and field names are code, so autocorrect, capitalization, smart quotes and smart
// dashes are off to keep the typed characters unchanged.
InputOptions pageTextInputOptions() {
    return {.keyboardType = KeyboardType::asciiCapable,
            .capitalizationType = CapitalizationType::none,
            .multiline = false,
            .autocorrect = false,
            .smartQuotes = false,
            .smartDashes = false};
}

ParameterDefinition<std::string> cssSelectorParameter() {
    return {
        .name = "cssSelector",
        .title = {"intent.general.parameter.cssSelector.title", "CSS selector", "Title of a CSS selector parameter"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.cssSelector.requestValueDialog",
                                            "Please specify the CSS selector", ""},
        .inputOptions = pageTextInputOptions(),
    };
}

std::expected<void, IntentError> checkRequiredText(const Parameter<std::string>& text) {
    // A value that isBlank judges blank is refused with the parameter's own needs-value error.
    if (isBlank(text.value())) return std::unexpected(text.needsValueError());
    return {};
}

std::expected<void, IntentError> checkTabSelection(const Parameter<TabSelectionOption>& tabSelection,
                                                   const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                                   Parameter<TargetContext>& targetContext) {
    // Only a specific tab needs a browser; every other selection passes without looking at
    // targetTab.
    if (tabSelection.value() != TabSelectionOption::specificTab) return {};
    return adoptBrowserOf(targetTab, targetContext);
}

// Makes a JavaScript String.raw template that yields the text unchanged: backslash, backtick and
// an opening ${ are each emitted through a substitution so they cannot end the template or start
// code. For example a\b`c becomes String.raw`a${"\\"}b${"`"}c`, while a lone $ not followed by {
// is copied as it is.
std::string rawStringLiteral(std::string_view text) {
    std::string literal = "String.raw`";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            literal += R"(${"\\"})";
        } else if (text[i] == '`') {
            literal += R"(${"`"})";
        } else if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            literal += R"(${"${"})";
            // Skips the { that the substitution above already wrote.
            ++i;
        } else {
            literal += text[i];
        }
    }
    return literal + "`";
}

std::string_view javascriptBoolean(bool value) { return value ? "true" : "false"; }

std::string returnedInList(std::string_view call) { return "return [\n  " + std::string(call) + "\n]"; }

std::shared_ptr<Scriptacular> makePageActionRunner(std::string javascript, TabSelectionOption tabSelection,
                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                   const TargetContext& targetContext, double jsExecutionTimeout) {
    // A specificTab choice with no tab given falls back to the front tab.
    const auto payload = tabSelection == TabSelectionOption::specificTab && targetTab
                             ? specificTabJavascriptPayload(targetTab->fullID)
                             : frontTabJavascriptPayload();
    auto runner = Scriptacular::create(payload, {}, std::move(javascript), targetContext, false);
    runner->applescript.jsExecutionTimeout = jsExecutionTimeout;
    return runner;
}

std::expected<PageJavascriptResult, ActionError> runPageActionRunner(Scriptacular& runner) {
    auto texts = runner.runReturningStrings();
    if (!texts) return std::unexpected(actionError(texts.error()));
    // Every script built here returns a list, so an empty answer counts as unparsable JavaScript.
    if (texts->empty()) return std::unexpected(actionError(JavascriptError::unableToParseJS()));
    return PageJavascriptResult{std::move(*texts), runner.javascript.returnValueOnEmptyReturnButSuccessfulRun};
}

std::expected<PageJavascriptResult, ActionError> runPageJavascript(std::string javascript,
                                                                   TabSelectionOption tabSelection,
                                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                                   const TargetContext& targetContext,
                                                                   double jsExecutionTimeout) {
    // Comes first, before the runner is built and any script runs.
    activateDelayedShutdownForAction();
    auto runner = makePageActionRunner(std::move(javascript), tabSelection, targetTab, targetContext, jsExecutionTimeout);
    return runPageActionRunner(*runner);
}

// Compares the first text case-insensitively, so "True" counts; an empty list or any other text,
// such as "false" or "1", gives false.
bool answeredTrue(const std::vector<std::string>& texts) { return !texts.empty() && lowercased(texts.front()) == "true"; }

} // namespace navorel
