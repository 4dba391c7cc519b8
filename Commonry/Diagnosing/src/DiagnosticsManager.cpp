#include "Diagnosing/DiagnosticsManager.h"

#include "Dependencies/DependencyValues.h"
#include "Logging/SystemLog.h"

namespace navorel {

namespace {
const SystemLog& systemLog() {
    static const SystemLog log("DiagnosticsManager");
    return log;
}
} // namespace

DiagnosticsLogState::DiagnosticsLogState(std::shared_ptr<DiagnosticsReportLog> reportLog)
    : reportLog_(std::move(reportLog)) {}

bool DiagnosticsLogState::isReady() const {
    std::lock_guard lock(mutex_);
    return ready_;
}

void DiagnosticsLogState::markReady() {
    std::lock_guard lock(mutex_);
    ready_ = true;
}

DiagnosticsLogStateKey::Value DiagnosticsLogStateKey::liveValue() {
    return std::make_shared<DiagnosticsLogState>(std::make_shared<LiveDiagnosticsReportLog>());
}

DiagnosticsLogStateKey::Value DiagnosticsLogStateKey::testValue() {
    return std::make_shared<DiagnosticsLogState>(std::make_shared<FakeDiagnosticsReportLog>());
}

DiagnosticsManager::DiagnosticsManager() {
    auto state = dependency<DiagnosticsLogStateKey>();
    auto setUp = state->reportLog().setUp();
    if (!setUp) {
        // The flag is still down, so only the system log keeps this line.
        log(setUp.error(), "🔴 Failed to setup Diagnostics Logger");
        systemLog().error("Failed to setup Diagnostics Logger: " + setUp.error().description);
        return;
    }
    state->markReady();
}

bool DiagnosticsManager::isLoggerReady() { return dependency<DiagnosticsLogStateKey>()->isReady(); }

void DiagnosticsManager::log(std::string_view message, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    if (!state->isReady()) return;
    state->reportLog().appendMessage(std::string(message), DiagnosticsSourceLocation::from(where));
}

void DiagnosticsManager::log(const DiagnosticError& error, std::string_view description, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    if (!state->isReady()) return;
    state->reportLog().appendError(error, std::string(description), DiagnosticsSourceLocation::from(where));
}

void DiagnosticsManager::log(const DiagnosticError& error, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    if (!state->isReady()) return;
    state->reportLog().appendError(error, std::nullopt, DiagnosticsSourceLocation::from(where));
}

} // namespace navorel
