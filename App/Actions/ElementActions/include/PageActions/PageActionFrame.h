/*
 * Declares the shared toolkit of the page actions: reusable parameter definitions and input
 * checks, helpers that turn values into JavaScript source text, and the steps that build a script
 * runner for a tab and run it. An action checks its parameters, builds its script with
 * rawStringLiteral, javascriptBoolean and returnedInList, runs it in the page, then reads the
 * returned texts, often with answeredTrue.
 */
#pragma once

// Interim stand-in for the page action frame, with its interface; removed
// once the frame lands.

#include "Intents/IntentError.h"
#include "Intents/Parameter.h"
#include "RunningAppleScript/Scriptacular.h"
#include "TabActions/BrowserActionFrame.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

InputOptions pageTextInputOptions();
ParameterDefinition<std::string> cssSelectorParameter();
std::expected<void, IntentError> checkRequiredText(const Parameter<std::string>& text);
std::expected<void, IntentError> checkTabSelection(const Parameter<TabSelectionOption>& tabSelection,
                                                   const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                                   Parameter<TargetContext>& targetContext);
std::string rawStringLiteral(std::string_view text);
std::string_view javascriptBoolean(bool value);
std::string returnedInList(std::string_view call);
// The script is bound to the chosen tab only for specificTab with a tab given; jsExecutionTimeout
// defaults to one second.
std::shared_ptr<Scriptacular> makePageActionRunner(std::string javascript, TabSelectionOption tabSelection,
                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                   const TargetContext& targetContext, double jsExecutionTimeout = 1.0);
// Holds the strings the page script returned, never empty when produced by runPageActionRunner,
// plus the runner's fallback value for a run that succeeded but returned nothing.
struct PageJavascriptResult {
    std::vector<std::string> texts;
    std::string returnValueOnEmptyReturnButSuccessfulRun;
};
std::expected<PageJavascriptResult, ActionError> runPageActionRunner(Scriptacular& runner);
std::expected<PageJavascriptResult, ActionError> runPageJavascript(std::string javascript,
                                                                   TabSelectionOption tabSelection,
                                                                   const std::optional<BrowserTabEntity>& targetTab,
                                                                   const TargetContext& targetContext,
                                                                   double jsExecutionTimeout = 1.0);
bool answeredTrue(const std::vector<std::string>& texts);

} // namespace navorel
