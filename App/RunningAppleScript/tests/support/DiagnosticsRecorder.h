#pragma once

#include <memory>
#include <string>
#include <vector>

namespace navorel::testing {

// Opens the diagnostics log for the recorder's lifetime and keeps its lines.
// Kept apart from the error-tracking headers, which cannot share a
// translation unit with the diagnostics ones.
class DiagnosticsRecorder {
public:
    DiagnosticsRecorder();
    ~DiagnosticsRecorder();

    // Message lines as written; error lines as "description | type: message".
    std::vector<std::string> lines() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace navorel::testing
