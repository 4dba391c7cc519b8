#pragma once

#include "Diagnosing/DiagnosticsManager.h"
#include "ErrorHandling/ErrorValue.h"

#include <source_location>
#include <string_view>

namespace navorel::diagnostics {

// The manager's own lines go to the report's log and to the system log.
void writeLine(std::string_view text, std::source_location where = std::source_location::current());
// A failure line: "🔴 " and the text in the report's log, the text and the
// error in the system log.
void writeFailure(std::string_view text, const DiagnosticError& error,
                  std::source_location where = std::source_location::current());

void reportError(const ErrorValue& error);

} // namespace navorel::diagnostics
