/*
 * Implements the diagnostics manager: the ready flag shared through DiagnosticsLogStateKey, the
 * process-wide manager slot, the report file name and the build-and-share step. Building a manager
 * sets up the report log, and only success raises the ready flag. Every log overload checks that
 * flag before appending, so lines logged earlier, or after a failed set-up, are dropped.
 * shareDiagnosticReport builds the report from the builder's standard reporters followed by the
 * manager's own, then posts shareReportViaEmail to the main executor.
 */
#include "Diagnosing/DiagnosticsManager.h"
#include "Diagnosing/DiagnosticsReportSources.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/MainExecutor.h"
#include "DiagnosticsManagerLines.h"
#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReporter.h"
#include "Logging/SystemLog.h"
#include "Opening/Opening.h"
#include "StringExtensions/StringExtensions.h"

namespace navorel {

namespace {
const SystemLog& systemLog() {
    // A function-local static, created on first use and kept for the process.
    static const SystemLog log("DiagnosticsManager");
    return log;
}

// Guards sharedManager, so shared and setShared can be called from any thread.
std::mutex sharedMutex;
std::shared_ptr<DiagnosticsManager> sharedManager;
} // namespace

namespace diagnostics {

// Writes to the report log, which drops the line unless ready, and then to the system log at info
// level.
void writeLine(std::string_view text, std::source_location where) {
    DiagnosticsManager::log(text, where);
    systemLog().info(text, where);
}

void writeFailure(std::string_view text, const DiagnosticError& error, std::source_location where) {
    // The report log gets the failure marker and the text as the description. The system log gets
    // the text and the error's description joined by ": ".
    DiagnosticsManager::log(error, "🔴 " + std::string(text), where);
    systemLog().error(std::string(text) + ": " + error.description, where);
}

// Passes the error on with an empty JSON object as extra data.
void reportError(const ErrorValue& error) { ErrorReporter().handle(error, nlohmann::json::object()); }

} // namespace diagnostics

DiagnosticsLogState::DiagnosticsLogState(std::shared_ptr<DiagnosticsReportLog> reportLog)
    : reportLog_(std::move(reportLog)) {}

// The read is locked, so any thread can check readiness.
bool DiagnosticsLogState::isReady() const {
    std::lock_guard lock(mutex_);
    return ready_;
}

void DiagnosticsLogState::markReady() {
    std::lock_guard lock(mutex_);
    ready_ = true;
}

DiagnosticsLogStateKey::Value DiagnosticsLogStateKey::liveValue() {
    // The live log is the bounded in-memory one with its default capacity of 5000 lines.
    return std::make_shared<DiagnosticsLogState>(std::make_shared<LiveDiagnosticsReportLog>());
}

DiagnosticsLogStateKey::Value DiagnosticsLogStateKey::testValue() {
    // The fake records lines whether or not it was set up; the manager's flag still decides what
    // reaches it.
    return std::make_shared<DiagnosticsLogState>(std::make_shared<FakeDiagnosticsReportLog>());
}

SandboxDetectionKey::Value SandboxDetectionKey::liveValue() {
    return [] { return AppDetails::isSandboxed(); };
}

SandboxDetectionKey::Value SandboxDetectionKey::testValue() {
    // Tests never run confined.
    return [] { return false; };
}

std::string DiagnosticsManager::reportFilename(std::string_view applicationName) {
    // For example, "My App" becomes "My-App-Diagnostics-Report.html".
    return replacing(std::string(applicationName) + " Diagnostics Report.html", "\\s+", "-");
}

DiagnosticsManager::DiagnosticsManager(Token, DiagnosticsReporters reporters,
                                       DiagnosticsPresentationCopy presentationCopy,
                                       std::optional<DiagnosticsReportFilters> filters,
                                       std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider,
                                       std::string supportEmail)
    : filename_(reportFilename(AppDetails::name())), supportEmail_(std::move(supportEmail)),
      presentationCopy_(std::move(presentationCopy)), reporters_(std::move(reporters)), filters_(std::move(filters)),
      smartInsightsProvider_(std::move(smartInsightsProvider)) {
    // The state is looked up at construction, and each log call looks it up again.
    auto state = dependency<DiagnosticsLogStateKey>();
    auto setUp = state->reportLog().setUp();
    if (!setUp) {
        diagnostics::reportError(ErrorValue{setUp.error().type, "setUpFailed", 1, setUp.error().description});
        // The flag is still down, so only the system log keeps this line.
        diagnostics::writeFailure("Failed to setup Diagnostics Logger", setUp.error());
        return;
    }
    // From here on, every log overload appends to the report log.
    state->markReady();
}

std::shared_ptr<DiagnosticsManager> DiagnosticsManager::create(
    DiagnosticsReporters reporters, DiagnosticsPresentationCopy presentationCopy,
    std::optional<DiagnosticsReportFilters> filters, std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider,
    std::string supportEmail) {
    // Token is private, so code outside the class cannot call the public constructor, yet
    // make_shared can, because create passes a Token.
    auto manager = std::make_shared<DiagnosticsManager>(Token{}, std::move(reporters), std::move(presentationCopy),
                                                        std::move(filters), std::move(smartInsightsProvider),
                                                        std::move(supportEmail));
    // The manager becomes the shared one even when its set-up failed.
    setShared(manager);
    return manager;
}

std::shared_ptr<DiagnosticsManager> DiagnosticsManager::shared() {
    std::lock_guard lock(sharedMutex);
    return sharedManager;
}

void DiagnosticsManager::setShared(std::shared_ptr<DiagnosticsManager> manager) {
    std::lock_guard lock(sharedMutex);
    sharedManager = std::move(manager);
}

void DiagnosticsManager::shareDiagnosticReport() {
    auto builder = dependency<DiagnosticsReportBuilderKey>();
    auto sources = builder->standardReporters();
    // The manager's own reporters come after the standard ones, so their sections follow.
    sources.insert(sources.end(), reporters_.begin(), reporters_.end());
    auto report = builder->buildReport(sources, filters_, smartInsightsProvider_);
    if (!report) {
        diagnostics::writeFailure("Failed to generate diagnostic report", diagnosticError(report.error()));
        diagnostics::reportError(
            ErrorValue{"DiagnosticsReportBuilderError", "buildFailed", 1, report.error().description});
        // The flow ends in the feedback mail, and no error reaches the caller.
        Opening::openMail("Diagnostics report failed to generate");
        return;
    }
    dependency<MainExecutorKey>()->post(
        [self = shared_from_this(), report = std::move(*report)] { self->shareReportViaEmail(report); });
}

bool DiagnosticsManager::isLoggerReady() { return dependency<DiagnosticsLogStateKey>()->isReady(); }

void DiagnosticsManager::log(std::string_view message, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    // Until the flag is raised, the line is dropped without any trace.
    if (!state->isReady()) return;
    state->reportLog().appendMessage(std::string(message), DiagnosticsSourceLocation::from(where));
}

void DiagnosticsManager::log(const DiagnosticError& error, std::string_view description, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    if (!state->isReady()) return;
    // This overload always stores a description; the one below stores none.
    state->reportLog().appendError(error, std::string(description), DiagnosticsSourceLocation::from(where));
}

void DiagnosticsManager::log(const DiagnosticError& error, std::source_location where) {
    auto state = dependency<DiagnosticsLogStateKey>();
    if (!state->isReady()) return;
    state->reportLog().appendError(error, std::nullopt, DiagnosticsSourceLocation::from(where));
}

} // namespace navorel
