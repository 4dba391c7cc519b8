/*
 * Test double for the reporting service that records calls instead of sending anything. start runs
 * the configure callback on fresh options and keeps the result. Each capture stores its message or
 * error together with a copy of the scope's contexts at that moment. starts and captures return
 * copies, taken under the mutex.
 */
#include "ErrorTracking/ErrorReportingService.h"

namespace navorel {

class FakeErrorReportingService::Scope final : public ErrorReportingScope {
public:
    explicit Scope(nlohmann::json& contexts) : contexts_(contexts) {}
    void setContext(const std::string& key, const nlohmann::json& value) override { contexts_[key] = value; }

private:
    // Refers to the owning service's contexts_, so every setContext writes there while
    // configureScope holds the lock.
    nlohmann::json& contexts_;
};

void FakeErrorReportingService::start(const std::function<void(ErrorReportingOptions&)>& configure) {
    ErrorReportingOptions options;
    configure(options);
    std::lock_guard lock(mutex_);
    starts_.push_back(std::move(options));
}

std::string FakeErrorReportingService::captureMessage(const std::string& message) {
    std::lock_guard lock(mutex_);
    captures_.push_back({message, std::nullopt, contexts_});
    // IDs are the 1-based capture count as text, so the first record gets "1" and the fourth gets
    // "4".
    return std::to_string(captures_.size());
}

void FakeErrorReportingService::configureScope(const std::function<void(ErrorReportingScope&)>& configure) {
    std::lock_guard lock(mutex_);
    Scope scope(contexts_);
    configure(scope);
}

std::string FakeErrorReportingService::captureError(const ErrorValue& error) {
    std::lock_guard lock(mutex_);
    captures_.push_back({std::nullopt, error, contexts_});
    return std::to_string(captures_.size());
}

std::vector<ErrorReportingOptions> FakeErrorReportingService::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

std::vector<FakeErrorReportingService::Capture> FakeErrorReportingService::captures() const {
    std::lock_guard lock(mutex_);
    return captures_;
}

} // namespace navorel
