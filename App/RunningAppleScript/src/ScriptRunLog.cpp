#include "ScriptRunLog.h"

#include "Diagnosing/DiagnosticsManager.h"

namespace navorel {

const SystemLog& scriptacularLog() {
    static const SystemLog log("Scriptacular");
    return log;
}

void diagnosticsLogMessage(std::string_view message, std::source_location where) {
    DiagnosticsManager::log(message, where);
}

void diagnosticsLogError(std::string errorType, std::string errorDescription,
                         std::optional<std::string_view> description, std::source_location where) {
    const DiagnosticError error{std::move(errorType), std::move(errorDescription)};
    if (description) {
        DiagnosticsManager::log(error, *description, where);
    } else {
        DiagnosticsManager::log(error, where);
    }
}

} // namespace navorel
