#pragma once

#include "Diagnosing/DiagnosticError.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace navorel {

// Where a line was logged from: the caller's source file, function signature and line.
struct DiagnosticsSourceLocation {
    std::string file;
    std::string function;
    std::uint32_t line = 0;

    static DiagnosticsSourceLocation from(const std::source_location& where) {
        return {where.file_name(), where.function_name(), static_cast<std::uint32_t>(where.line())};
    }
    friend bool operator==(const DiagnosticsSourceLocation&, const DiagnosticsSourceLocation&) = default;
};

struct DiagnosticsLogLine {
    enum class Kind { message, error };

    Kind kind = Kind::message;
    std::string message;                    // message lines
    std::optional<DiagnosticError> error;   // error lines
    std::optional<std::string> description; // error lines that came with one
    DiagnosticsSourceLocation location;
};

// The log of the diagnostics report builder: the lines that go into the
// support report. Implementations accept calls from any thread.
class DiagnosticsReportLog {
public:
    virtual ~DiagnosticsReportLog() = default;

    // Prepares the log; after success it accepts lines, and every report
    // built later includes them.
    virtual std::expected<void, DiagnosticError> setUp() = 0;
    virtual void appendMessage(std::string message, DiagnosticsSourceLocation location) = 0;
    virtual void appendError(DiagnosticError error, std::optional<std::string> description,
                             DiagnosticsSourceLocation location) = 0;
    // The lines kept for the report, oldest first.
    virtual std::vector<DiagnosticsLogLine> lines() const = 0;
};

// The application's report log. It keeps the newest lines in memory, up to a
// bound, so that a process that runs for weeks does not grow without end.
class LiveDiagnosticsReportLog final : public DiagnosticsReportLog {
public:
    explicit LiveDiagnosticsReportLog(std::size_t capacity = 5000) : capacity_(capacity) {}

    std::expected<void, DiagnosticError> setUp() override;
    void appendMessage(std::string message, DiagnosticsSourceLocation location) override;
    void appendError(DiagnosticError error, std::optional<std::string> description,
                     DiagnosticsSourceLocation location) override;
    std::vector<DiagnosticsLogLine> lines() const override;

private:
    void keep(DiagnosticsLogLine line);

    mutable std::mutex mutex_;
    const std::size_t capacity_;
    bool isSetUp_ = false;
    std::deque<DiagnosticsLogLine> lines_;
};

// A report log for tests: records every line it is given, set up or not,
// and can be told to fail its set-up.
class FakeDiagnosticsReportLog final : public DiagnosticsReportLog {
public:
    void failSetUpWith(DiagnosticError error);
    int setUpCount() const;

    std::expected<void, DiagnosticError> setUp() override;
    void appendMessage(std::string message, DiagnosticsSourceLocation location) override;
    void appendError(DiagnosticError error, std::optional<std::string> description,
                     DiagnosticsSourceLocation location) override;
    std::vector<DiagnosticsLogLine> lines() const override;

private:
    mutable std::mutex mutex_;
    std::optional<DiagnosticError> setUpFailure_;
    int setUpCount_ = 0;
    std::vector<DiagnosticsLogLine> lines_;
};

} // namespace navorel
