#pragma once

#include "Diagnosing/DiagnosticsManager.h"
#include "DiagnosticsReport/DiagnosticsReportBuilder.h"

#include <memory>

namespace navorel {

// The application's identity and version, as the report's first own section.
class ApplicationMetadataReporter final : public DiagnosticsReporter {
public:
    DiagnosticsReportSection report() const override;
};

// The diagnostics log's lines, oldest first, each with where it was logged.
class DiagnosticsLogReporter final : public DiagnosticsReporter {
public:
    explicit DiagnosticsLogReporter(std::shared_ptr<DiagnosticsLogState> state) : state_(std::move(state)) {}
    DiagnosticsReportSection report() const override;

    static std::string render(const DiagnosticsLogLine& line);

private:
    std::shared_ptr<DiagnosticsLogState> state_;
};

// The process's report builder; its standard sections end with the
// application's metadata and the diagnostics log.
struct DiagnosticsReportBuilderKey {
    using Value = std::shared_ptr<DiagnosticsReportBuilder>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
