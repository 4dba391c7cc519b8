/*
 * Turns host error texts and run errors into log lines that carry numbers and names instead of
 * message text. Diagnostics lines are passed on to DiagnosticsManager.
 */
#include "ScriptRunLog.h"

#include "Diagnosing/DiagnosticsManager.h"

#include <charconv>
#include <map>

namespace navorel {

std::string scriptErrorSummary(std::string_view hostErrorText) {
    // Built once, on the first call. A number that is not listed still gets a summary, only
    // without a kind, e.g. -9999 gives "AppleScript error -9999".
    static const std::map<int, std::string_view> kinds = {
        {-43, "file not found"},          {-108, "out of memory"},       {-1700, "coercion failed"},
        {-1701, "parameter missing"},     {-1708, "not understood"},     {-1712, "timed out"},
        {-1728, "object not found"},      {-1743, "not authorized"},     {-2700, "script error"},
        {-2701, "division by zero"},      {-2702, "numeric overflow"},   {-2706, "stack overflow"},
        {-2741, "syntax error"},          {-2753, "variable not defined"}, {-10000, "application error"},
        {-10003, "access not allowed"},
    };
    // The host ends its text with the number in parentheses.
    const auto close = hostErrorText.rfind(')');
    // Searching back from the last ')' finds the '(' that opens it. With no ')' at all, the search
    // covers the whole text and the check below still rejects it.
    const auto open = hostErrorText.rfind('(', close);
    int number = 0;
    // Only an integer that fills the whole span between the parentheses counts, so "(n/a)" gives
    // the summary without a number.
    if (close == std::string_view::npos || open == std::string_view::npos ||
        std::from_chars(hostErrorText.data() + open + 1, hostErrorText.data() + close, number).ptr !=
            hostErrorText.data() + close) {
        return "AppleScript error without a number";
    }
    std::string summary = "AppleScript error " + std::to_string(number);
    if (auto kind = kinds.find(number); kind != kinds.end()) summary += " (" + std::string(kind->second) + ")";
    return summary;
}

const SystemLog& scriptacularLog() {
    // A function-local static, so it is constructed once, on the first call, and that construction
    // is thread-safe.
    static const SystemLog log("Scriptacular");
    return log;
}

void logRunFailure(std::string_view step, const ScriptRunError& error) {
    // E.g. for step "composing": "The run failed while composing: ScriptHostError.scriptError
    // (-1700)".
    scriptacularLog().error("The run failed while " + std::string(step) + ": " + std::string(errorTypeName(error)) + "." +
                            std::string(errorCaseName(error)) + " (" + std::to_string(errorCode(error)) + ")");
}

void diagnosticsLogMessage(std::string_view message, std::source_location where) {
    DiagnosticsManager::log(message, where);
}

void diagnosticsLogError(std::string errorType, std::string errorDescription,
                         std::optional<std::string_view> description, std::source_location where) {
    const DiagnosticError error{std::move(errorType), std::move(errorDescription)};
    // With a description the overload that takes it is used; without one, the two-argument
    // overload.
    if (description) {
        DiagnosticsManager::log(error, *description, where);
    } else {
        DiagnosticsManager::log(error, where);
    }
}

} // namespace navorel
