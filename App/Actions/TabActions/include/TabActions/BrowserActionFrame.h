#pragma once

// What every action that drives a browser shares: its common parameters (see
// TabActions/BrowserActionParameters.h), the start of its run, the runner it
// fills and the error it hands on.

#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentError.h"
#include "RunningAppleScript/ScriptRunError.h"
#include "RunningAppleScript/Scriptacular.h"
#include "TabActions/BrowserActionParameters.h"

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace navorel {

// A fresh runner for the action's lines (joined with line breaks) against
// `targetContext`, with its arguments and, for actions that run some in a
// tab, its JavaScript.
std::shared_ptr<Scriptacular> makeActionRunner(const std::vector<std::string>& lines, const TargetContext& targetContext,
                                               Scriptacular::Arguments args = {}, std::string javascript = {});

// The start of an action's run once its checks passed: the delayed shutdown is
// re-armed (this action is now the latest one), then a runner is made as
// `makeActionRunner` makes it. An action that refused its input never gets
// here, so a refusal leaves the shutdown as it was.
std::shared_ptr<Scriptacular> startActionRunner(const std::vector<std::string>& lines,
                                                const TargetContext& targetContext,
                                                Scriptacular::Arguments args = {}, std::string javascript = {});

// A failed run as the workflow tool receives it: the error's type, case and
// localised message, unchanged.
ActionError actionError(const ScriptRunError& error);

// The frontmost pseudo-target becomes the browser in front; any other target
// stays as it is. The detection's failure is handed on unchanged.
std::expected<TargetContext, IntentError> resolveFrontmostBrowser(const TargetContext& target);

} // namespace navorel
