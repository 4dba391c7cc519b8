#pragma once

#include "Diagnosing/DiagnosticError.h"
#include "Diagnosing/DiagnosticsPresentationCopy.h"
#include "Diagnosing/DiagnosticsReportLog.h"
#include "DiagnosticsReport/DiagnosticsReportBuilder.h"
#include "TaskExtensions/Task.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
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

// Whether the application runs confined, so that it must ask the user where
// to save the support report instead of writing to the desktop folder.
struct SandboxDetectionKey {
    using Value = std::function<bool()>;
    static Value liveValue();
    static Value testValue();
};

// The diagnostics log and the support report: an HTML file saved to the
// desktop folder (or where the user picks, when confined), shown in the file
// manager and offered by mail to the support address.
class DiagnosticsManager : public std::enable_shared_from_this<DiagnosticsManager> {
    struct Token {};

public:
    // Sets the report builder's log up and becomes the shared manager, even
    // when the set-up fails. From a successful set-up on, log lines reach the
    // report; until then, and after a failed set-up, they are dropped.
    static std::shared_ptr<DiagnosticsManager> create(DiagnosticsReporters reporters,
                                                      DiagnosticsPresentationCopy presentationCopy,
                                                      std::optional<DiagnosticsReportFilters> filters,
                                                      std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider,
                                                      std::string supportEmail);
    DiagnosticsManager(Token, DiagnosticsReporters reporters, DiagnosticsPresentationCopy presentationCopy,
                       std::optional<DiagnosticsReportFilters> filters,
                       std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider, std::string supportEmail);

    // The most recently created manager; none before the first.
    static std::shared_ptr<DiagnosticsManager> shared();
    static void setShared(std::shared_ptr<DiagnosticsManager> manager);

    // The application's name followed by " Diagnostics Report.html", every
    // run of white space made one "-".
    static std::string reportFilename(std::string_view applicationName);

    const std::string& filename() const { return filename_; }
    const std::string& supportEmail() const { return supportEmail_; }
    const DiagnosticsPresentationCopy& presentationCopy() const { return presentationCopy_; }
    const DiagnosticsReporters& reporters() const { return reporters_; }
    const std::optional<DiagnosticsReportFilters>& filters() const { return filters_; }
    const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider() const { return smartInsightsProvider_; }

    // Main executor only. Builds the report and posts the saving and sharing
    // to the main executor, without waiting for them. Failures end in the
    // feedback mail; none reaches the caller.
    void shareDiagnosticReport();

    // Main executor only. Saves the report, shows it in the file manager and
    // offers it by mail; answers the reminder to attach it, which appears 3
    // seconds later, or none when the flow ended early.
    std::optional<DelayedTask<void>> shareReportViaEmail(const DiagnosticsReport& report);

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

private:
    std::string filename_;
    std::string supportEmail_;
    DiagnosticsPresentationCopy presentationCopy_;
    DiagnosticsReporters reporters_;
    std::optional<DiagnosticsReportFilters> filters_;
    std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider_;
};

} // namespace navorel
