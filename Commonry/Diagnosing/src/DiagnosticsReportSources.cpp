/*
 * Supplies the report sections: one with application metadata and one with the log lines rendered
 * as text. The live builder gets both, in that order, with the log reporter reading the shared log
 * state each time a report is made; the test value is a fake builder.
 */
#include "Diagnosing/DiagnosticsReportSources.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "DiagnosticsReport/FakeDiagnosticsReportBuilder.h"
#include "DiagnosticsReport/LiveDiagnosticsReportBuilder.h"

#include <filesystem>

namespace navorel {

DiagnosticsReportSection ApplicationMetadataReporter::report() const {
    return {"Application",
            {{"Name", AppDetails::name()},
             {"Identifier", AppDetails::idString()},
             {"Version", AppDetails::versionWithBuild()},
             {"Details", AppDetails::details()}},
            {}};
}

std::string DiagnosticsLogReporter::render(const DiagnosticsLogLine& line) {
    // The file name is enough to find the line; the build machine's folders
    // are nobody's business.
    const auto file = std::filesystem::path(line.location.file).filename().string();
    // A prefix like "[file.cpp:7 f()] ". A message line then ends with its text.
    std::string text = "[" + file + ":" + std::to_string(line.location.line) + " " + line.location.function + "] ";
    if (line.kind == DiagnosticsLogLine::Kind::message) return text + line.message;
    // An error line adds its description if any, then "type: description". {Probe, last} with no
    // description gives "[file.cpp:7 f()] Probe: last".
    if (line.description) text += *line.description + " ";
    if (line.error) text += line.error->type + ": " + line.error->description;
    return text;
}

DiagnosticsReportSection DiagnosticsLogReporter::report() const {
    DiagnosticsReportSection section{"Log", {}, {}};
    // Reads a snapshot of the log at report time, so lines logged later are not included.
    for (const auto& line : state_->reportLog().lines()) section.lines.push_back(render(line));
    return section;
}

DiagnosticsReportBuilderKey::Value DiagnosticsReportBuilderKey::liveValue() {
    return std::make_shared<LiveDiagnosticsReportBuilder>(
        DiagnosticsReporters{std::make_shared<ApplicationMetadataReporter>(),
                             std::make_shared<DiagnosticsLogReporter>(dependency<DiagnosticsLogStateKey>())});
}

DiagnosticsReportBuilderKey::Value DiagnosticsReportBuilderKey::testValue() {
    return std::make_shared<FakeDiagnosticsReportBuilder>();
}

} // namespace navorel
