#pragma once

#include "DiagnosticsReport/DiagnosticsReportBuilder.h"

#include <chrono>
#include <functional>
#include <string_view>

namespace navorel {

// Text made safe for HTML element content and quoted attribute values.
std::string htmlEscaped(std::string_view text);

// The report as one self-contained HTML page. Every text of every section is
// escaped, and the page forbids scripts and outside resources, so a logged
// line can never become markup or code in the reader's browser.
class LiveDiagnosticsReportBuilder final : public DiagnosticsReportBuilder {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `standardReporters` follow the builder's general-information and
    // system sections: the application's metadata and the log, for instance.
    explicit LiveDiagnosticsReportBuilder(DiagnosticsReporters standardReporters,
                                          Clock now = [] { return std::chrono::system_clock::now(); });

    DiagnosticsReporters standardReporters() const override;
    std::expected<DiagnosticsReport, DiagnosticsReportBuilderError>
    buildReport(const DiagnosticsReporters& reporters, const std::optional<DiagnosticsReportFilters>& filters,
                const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider) override;

private:
    DiagnosticsReporters extraStandardReporters_;
    Clock now_;
};

// The running system: distribution, kernel, architecture and desktop session.
class SystemMetadataReporter final : public DiagnosticsReporter {
public:
    DiagnosticsReportSection report() const override;
};

} // namespace navorel
