/*
 * Two report logs with the same interface. The live one keeps the newest lines, up to its
 * capacity, in a deque guarded by a mutex, and drops every line until setUp has run. The fake
 * records every line without bound or gating, counts setUp calls, and can be told to fail setUp.
 */
#include "Diagnosing/DiagnosticsReportLog.h"

namespace navorel {

std::expected<void, DiagnosticError> LiveDiagnosticsReportLog::setUp() {
    std::lock_guard lock(mutex_);
    isSetUp_ = true;
    return {};
}

void LiveDiagnosticsReportLog::appendMessage(std::string message, DiagnosticsSourceLocation location) {
    // The message kind leaves the error and description empty.
    keep({DiagnosticsLogLine::Kind::message, std::move(message), std::nullopt, std::nullopt, std::move(location)});
}

void LiveDiagnosticsReportLog::appendError(DiagnosticError error, std::optional<std::string> description,
                                           DiagnosticsSourceLocation location) {
    keep({DiagnosticsLogLine::Kind::error, {}, std::move(error), std::move(description), std::move(location)});
}

std::vector<DiagnosticsLogLine> LiveDiagnosticsReportLog::lines() const {
    std::lock_guard lock(mutex_);
    // Copies under the lock, so the caller gets a snapshot that later appends cannot change.
    return {lines_.begin(), lines_.end()};
}

void LiveDiagnosticsReportLog::keep(DiagnosticsLogLine line) {
    std::lock_guard lock(mutex_);
    // A capacity of 0 keeps nothing. With capacity 250, 401 appends leave the newest 250, the
    // oldest dropping one per append once the deque is full.
    if (!isSetUp_ || capacity_ == 0) return;
    if (lines_.size() == capacity_) lines_.pop_front();
    lines_.push_back(std::move(line));
}

void FakeDiagnosticsReportLog::failSetUpWith(DiagnosticError error) {
    std::lock_guard lock(mutex_);
    setUpFailure_ = std::move(error);
}

int FakeDiagnosticsReportLog::setUpCount() const {
    std::lock_guard lock(mutex_);
    return setUpCount_;
}

std::expected<void, DiagnosticError> FakeDiagnosticsReportLog::setUp() {
    std::lock_guard lock(mutex_);
    ++setUpCount_;
    // The call is counted before failing, so a failed attempt still shows in setUpCount.
    if (setUpFailure_) return std::unexpected(*setUpFailure_);
    return {};
}

void FakeDiagnosticsReportLog::appendMessage(std::string message, DiagnosticsSourceLocation location) {
    std::lock_guard lock(mutex_);
    // No set-up check here; the fake keeps whatever it is handed.
    lines_.push_back({DiagnosticsLogLine::Kind::message, std::move(message), std::nullopt, std::nullopt, std::move(location)});
}

void FakeDiagnosticsReportLog::appendError(DiagnosticError error, std::optional<std::string> description,
                                           DiagnosticsSourceLocation location) {
    std::lock_guard lock(mutex_);
    lines_.push_back({DiagnosticsLogLine::Kind::error, {}, std::move(error), std::move(description), std::move(location)});
}

std::vector<DiagnosticsLogLine> FakeDiagnosticsReportLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace navorel
