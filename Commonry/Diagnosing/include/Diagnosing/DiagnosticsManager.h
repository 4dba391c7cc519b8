#pragma once

#include "Diagnosing/DiagnosticError.h"
#include "Diagnosing/DiagnosticsReportLog.h"

#include <memory>
#include <mutex>
#include <source_location>
#include <string_view>

namespace navorel {

// The diagnostics log's process-wide state: the report builder's log and the
// flag that opens it, once and for good, when a manager has set it up.
class DiagnosticsLogState {
public:
    explicit DiagnosticsLogState(std::shared_ptr<DiagnosticsReportLog> reportLog);

    DiagnosticsReportLog& reportLog() const { return *reportLog_; }
    bool isReady() const;
    void markReady();

private:
    std::shared_ptr<DiagnosticsReportLog> reportLog_;
    mutable std::mutex mutex_;
    bool ready_ = false;
};

struct DiagnosticsLogStateKey {
    using Value = std::shared_ptr<DiagnosticsLogState>;
    static Value liveValue();
    static Value testValue();
};

class DiagnosticsManager {
public:
    // Sets the report builder's log up. From a successful set-up on, log
    // lines reach the report; until then, and after a failed set-up, they
    // are dropped.
    DiagnosticsManager();

    static bool isLoggerReady();

    // Callers mirror their lines into the system log themselves; these write
    // only to the report builder's log. Failure lines start, by convention,
    // with "🔴 ".
    static void log(std::string_view message, std::source_location where = std::source_location::current());
    static void log(const DiagnosticError& error, std::string_view description,
                    std::source_location where = std::source_location::current());
    static void log(const DiagnosticError& error, std::source_location where = std::source_location::current());

    template <LoggableError E>
    static void log(const E& error, std::string_view description,
                    std::source_location where = std::source_location::current()) {
        log(diagnosticError(error), description, where);
    }
    template <LoggableError E>
    static void log(const E& error, std::source_location where = std::source_location::current()) {
        log(diagnosticError(error), where);
    }
};

} // namespace navorel
