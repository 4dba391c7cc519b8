#pragma once

#include "ErrorHandling/ErrorValue.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

// The settings the error reporter starts with. Besides the endpoint and the
// names that label every event, they record which kinds of capture the
// application asks for; the Linux reporter captures errors and messages only.
struct ErrorReportingOptions {
    bool debug = false;
    // The build identifier ("distribution").
    std::string dist;
    // The endpoint issued by the reporting service: a URL naming its host and
    // project, with the project's public key as its user part. Empty: off.
    std::string dsn;
    bool enableAppHangTracking = true;
    bool enableCoreDataTracing = true;
    bool enableCaptureFailedRequests = false;
    bool enableFileIOTracing = true;
    bool enableMetricKit = false;
    std::string environment = "production";
    double tracesSampleRate = 0.0;
    std::string releaseName;
    bool enableSwiftAsyncStacktraces = false;

    bool operator==(const ErrorReportingOptions&) const = default;
};

// Context that stays attached to every later event.
class ErrorReportingScope {
public:
    virtual ~ErrorReportingScope() = default;
    // Replaces an earlier value under the same key.
    virtual void setContext(const std::string& key, const nlohmann::json& value) = 0;
};

// The crash-and-error reporter. Every operation may be called from any
// thread, concurrently; none fails towards its caller.
class ErrorReportingService {
public:
    virtual ~ErrorReportingService() = default;

    virtual void start(const std::function<void(ErrorReportingOptions&)>& configure) = 0;
    // Answers the event's identifier (empty when nothing was sent).
    virtual std::string captureMessage(const std::string& message) = 0;
    // `configure` may capture from inside the callback.
    virtual void configureScope(const std::function<void(ErrorReportingScope&)>& configure) = 0;
    virtual std::string captureError(const ErrorValue& error) = 0;
};

// Records what the application asked of the reporter, for tests.
class FakeErrorReportingService final : public ErrorReportingService {
public:
    struct Capture {
        std::optional<std::string> message;
        std::optional<ErrorValue> error;
        // The scope's contexts when the event was captured.
        nlohmann::json contexts;
    };

    void start(const std::function<void(ErrorReportingOptions&)>& configure) override;
    std::string captureMessage(const std::string& message) override;
    void configureScope(const std::function<void(ErrorReportingScope&)>& configure) override;
    std::string captureError(const ErrorValue& error) override;

    std::vector<ErrorReportingOptions> starts() const;
    std::vector<Capture> captures() const;

private:
    class Scope;
    mutable std::recursive_mutex mutex_;
    std::vector<ErrorReportingOptions> starts_;
    std::vector<Capture> captures_;
    nlohmann::json contexts_ = nlohmann::json::object();
};

// The process's error reporter.
struct ErrorReportingServiceKey {
    using Value = std::shared_ptr<ErrorReportingService>;
    static Value liveValue();
    static Value testValue() { return std::make_shared<FakeErrorReportingService>(); }
};

} // namespace navorel
