/*
 * Installs a fake diagnostics report log, behind a log state already marked ready, as the
 * diagnostics log dependency for as long as the recorder lives. lines() turns what that fake log
 * recorded into plain strings.
 */
#include "support/DiagnosticsRecorder.h"

#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"

namespace navorel::testing {

struct DiagnosticsRecorder::State {
    std::shared_ptr<FakeDiagnosticsReportLog> log = std::make_shared<FakeDiagnosticsReportLog>();
    // Members initialize in declaration order, so log already exists when this lambda reads it
    // through this. The state is marked ready before the override below makes it reachable.
    std::shared_ptr<DiagnosticsLogState> logState = [this] {
        auto made = std::make_shared<DiagnosticsLogState>(log);
        made->markReady();
        return made;
    }();
    // Declared last, so the override only points at a fully built log state.
    DependencyOverride<DiagnosticsLogStateKey> override{logState};
};

DiagnosticsRecorder::DiagnosticsRecorder() : state_(std::make_unique<State>()) {}

DiagnosticsRecorder::~DiagnosticsRecorder() = default;

std::vector<std::string> DiagnosticsRecorder::lines() const {
    std::vector<std::string> rendered;
    for (const auto& line : state_->log->lines()) {
        if (line.kind == DiagnosticsLogLine::Kind::message) {
            rendered.push_back(line.message);
        } else {
            // An error line without a description starts with the separator. For example, type
            // "Timeout" and description "gone" give " | Timeout: gone".
            rendered.push_back(line.description.value_or("") + " | " + line.error->type + ": " +
                               line.error->description);
        }
    }
    return rendered;
}

} // namespace navorel::testing
