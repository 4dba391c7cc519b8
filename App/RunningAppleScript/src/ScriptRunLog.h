#pragma once

#include "Logging/SystemLog.h"
#include "RunningAppleScript/ScriptRunError.h"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace navorel {

// The runner's system log (category "Scriptacular").
const SystemLog& scriptacularLog();

// A script error as the logs may hold it: its number and the kind of error,
// "AppleScript error -1700 (coercion failed)". The host's text stays out: it
// quotes the script's values ("Can’t make \"<a page text>\" into type
// integer."), and the logs travel in support reports.
std::string scriptErrorSummary(std::string_view hostErrorText);

// The system log's line for a run that failed: the step and the error's
// type, case and code, never its message (it may quote the page or the
// user's values).
void logRunFailure(std::string_view step, const ScriptRunError& error);

// Lines for the diagnostics log. They go through here because the
// diagnostics header and the error-tracking header cannot share one
// translation unit (both declare a concept of the same name).
void diagnosticsLogMessage(std::string_view message, std::source_location where);
void diagnosticsLogError(std::string errorType, std::string errorDescription,
                         std::optional<std::string_view> description, std::source_location where);

} // namespace navorel
