/*
 * A test double for the report builder. Tests set the standard reporters and an optional failure,
 * and read back one recorded Request per buildReport call; the mutex guards all of this state for
 * use across threads.
 */
#include "DiagnosticsReport/FakeDiagnosticsReportBuilder.h"

namespace navorel {

void FakeDiagnosticsReportBuilder::setStandardReporters(DiagnosticsReporters reporters) {
    std::lock_guard lock(mutex_);
    standard_ = std::move(reporters);
}

void FakeDiagnosticsReportBuilder::failWith(DiagnosticsReportBuilderError error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

// Returns a copy, so a caller can inspect it while other threads keep building.
std::vector<FakeDiagnosticsReportBuilder::Request> FakeDiagnosticsReportBuilder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

DiagnosticsReporters FakeDiagnosticsReportBuilder::standardReporters() const {
    std::lock_guard lock(mutex_);
    return standard_;
}

std::expected<DiagnosticsReport, DiagnosticsReportBuilderError>
FakeDiagnosticsReportBuilder::buildReport(const DiagnosticsReporters& reporters,
                                          const std::optional<DiagnosticsReportFilters>& filters,
                                          const std::shared_ptr<const SmartInsightsProviding>& smartInsightsProvider) {
    Request request{{}, filters, smartInsightsProvider};
    std::string html = "<html><body>";
    // Each reporter runs before the lock is taken, so report() never executes while the mutex is
    // held.
    for (const auto& reporter : reporters) {
        request.sectionTitles.push_back(reporter->report().title);
        html += "<h2>" + request.sectionTitles.back() + "</h2>";
    }
    html += "</body></html>";
    std::lock_guard lock(mutex_);
    // The request is recorded before the failure check, so a call that fails still shows up in
    // requests().
    requests_.push_back(std::move(request));
    if (failure_) return std::unexpected(*failure_);
    return DiagnosticsReport{"Diagnostics-Report.html", "Diagnostics Report", std::move(html)};
}

} // namespace navorel
