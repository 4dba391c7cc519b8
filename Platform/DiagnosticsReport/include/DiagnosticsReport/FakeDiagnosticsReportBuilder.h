#pragma once

#include "DiagnosticsReport/DiagnosticsReportBuilder.h"

#include <mutex>

namespace navorel {

// A report builder for tests: answers a report whose HTML lists the section
// titles it was given, or the failure a test set.
class FakeDiagnosticsReportBuilder final : public DiagnosticsReportBuilder {
public:
    struct Request {
        std::vector<std::string> sectionTitles;
        std::optional<DiagnosticsReportFilters> filters;
        std::shared_ptr<const SmartInsightsProviding> smartInsightsProvider;
    };

    void setStandardReporters(DiagnosticsReporters reporters);
    void failWith(DiagnosticsReportBuilderError error);
    std::vector<Request> requests() const;

    DiagnosticsReporters standardReporters() const override;
    std::expected<DiagnosticsReport, DiagnosticsReportBuilderError>
    buildReport(const DiagnosticsReporters& reporters, const std::optional<DiagnosticsReportFilters>& filters,
                const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider) override;

private:
    mutable std::mutex mutex_;
    DiagnosticsReporters standard_;
    std::optional<DiagnosticsReportBuilderError> failure_;
    std::vector<Request> requests_;
};

} // namespace navorel
