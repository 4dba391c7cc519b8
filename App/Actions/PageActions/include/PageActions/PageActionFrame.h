#pragma once

// What every action that works inside a web page adds to the browser action
// frame: its text parameters, the check of its required text, the way user
// text enters its JavaScript, the AppleScript that runs that JavaScript in the
// front tab or a given tab, and the run that answers the page's list of texts.

#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentError.h"
#include "Intents/Parameter.h"
#include "TabActions/BrowserActionParameters.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

class Scriptacular;

// How the workflow tool lets the user type every text of a page action:
// plain ASCII keyboard, one line, no capitals, corrections or smart marks.
InputOptions pageTextInputOptions();

// The CSS selector of the actions that find one element of the page.
ParameterDefinition<std::string> cssSelectorParameter();

// A pause parameter with the action's own texts, under
// "intent.<action>.parameter.pauseAfterSucessInSeconds.title" and ".description".
ParameterDefinition<PauseOption> pauseAfterSucessParameter(std::string_view action, std::string englishTitle,
                                                           std::string englishDescription);

// The needs-value error of a required text that holds nothing but white
// space and line breaks. The trimmed text serves only this test: the action
// goes on with the text as entered.
std::expected<void, IntentError> checkRequiredText(const Parameter<std::string>& text);

// A JavaScript expression whose value is `text` as given. Text without
// backslash, backtick or "${" stands as it is inside String.raw`…`; those
// three go in as substitutions of ordinary string literals, so no user text
// can end the literal early, lose or gain a backslash, or run as code. Line
// ends are the one change: JavaScript reads a CR or CR LF inside a template
// as LF.
std::string rawStringLiteral(std::string_view text);

// "true" or "false".
std::string_view javascriptBoolean(bool value);

// A JavaScript text whose result list is the value of `call` as its only
// element: "return [\n  " + call + "\n]".
std::string returnedInList(std::string_view call);

// The AppleScript that runs a run's JavaScript file in the front tab, or in
// the given tab (failure code 5 when the browser no longer has it).
std::string pageJavascriptPayload(TabSelectionOption tabSelection, const std::optional<BrowserTabEntity>& targetTab);

// A fresh runner for `javascript` in the chosen tab of `targetContext`, with
// no arguments; only Wait for Element waits longer than a second for the result.
std::shared_ptr<Scriptacular> makePageActionRunner(std::string javascript, TabSelectionOption tabSelection,
                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                   const TargetContext& targetContext, double jsExecutionTimeout = 1.0);

// What a page's JavaScript answered: a list of at least one text, and the
// marker that stands alone in it when the JavaScript returned nothing.
struct PageJavascriptResult {
    std::vector<std::string> texts;
    std::string returnValueOnEmptyReturnButSuccessfulRun;
};

// Runs the runner for a list of texts. A failed run comes back as the
// workflow tool receives it; an empty list is JavascriptError.unableToParseJS.
std::expected<PageJavascriptResult, ActionError> runPageActionRunner(Scriptacular& runner);

// The parameters with which every page action chooses its tab.
struct PageActionTab {
    const Parameter<TabSelectionOption>& tabSelection;
    const Parameter<std::optional<BrowserTabEntity>>& targetTab;
    Parameter<TargetContext>& targetContext;
};

// What one page action brings to the run that all of them share.
struct PageActionScript {
    // The text the action cannot work without, where it has one.
    const Parameter<std::string>* requiredText = nullptr;
    // The action's own look at what was entered, after the tab check and
    // before the delayed shutdown is re-armed: input refused here costs no
    // browser round trip and leaves the shutdown as it was.
    std::function<std::expected<void, IntentError>()> check = {};
    // The JavaScript for the page, composed once the shutdown is re-armed. An
    // action whose input shows its faults only while composing refuses it here.
    std::function<std::expected<std::string, IntentError>()> javascript;
    double jsExecutionTimeout = 1.0;
};

// The run of a page action, step by step: the required text must hold more
// than white space (so a run that lacks both the text and its tab asks for
// the text), then the tab check (`checkTabSelection`), the action's own check,
// the delayed shutdown re-armed, the JavaScript composed and run in the chosen
// tab. The first refusal or failure is the action's error as the workflow
// tool receives it.
std::expected<PageJavascriptResult, IntentError> runPageAction(PageActionTab tab, const PageActionScript& script);

// Whether a page function answered true: the first text, lower-cased, is "true".
bool answeredTrue(const std::vector<std::string>& texts);

} // namespace navorel
