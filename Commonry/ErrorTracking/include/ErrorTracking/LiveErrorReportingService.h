#pragma once

#include "ErrorTracking/ErrorEventTransport.h"
#include "ErrorTracking/ErrorReportingService.h"

#include <optional>

namespace navorel {

// Where a reporting endpoint sends its events, worked out from the endpoint
// text. The public key travels in a header, never in the URL.
struct ErrorReportingEndpoint {
    std::string storeURL;
    std::string publicKey;
    // The endpoint without its key, fit for logs.
    std::string redacted;

    // None unless the text is an https URL (or an http URL of this machine's
    // loopback) with a public key and a project.
    static std::optional<ErrorReportingEndpoint> parse(const std::string& dsn);
};

// The reporter: turns captures into JSON events and hands them to the
// transport. Until started with an endpoint it sends nothing.
class LiveErrorReportingService final : public ErrorReportingService {
public:
    explicit LiveErrorReportingService(std::shared_ptr<ErrorEventTransport> transport);

    void start(const std::function<void(ErrorReportingOptions&)>& configure) override;
    std::string captureMessage(const std::string& message) override;
    void configureScope(const std::function<void(ErrorReportingScope&)>& configure) override;
    std::string captureError(const ErrorValue& error) override;

private:
    class Scope;
    std::string capture(nlohmann::json event);

    std::shared_ptr<ErrorEventTransport> transport_;
    mutable std::recursive_mutex mutex_;
    ErrorReportingOptions options_;
    std::optional<ErrorReportingEndpoint> endpoint_;
    nlohmann::json contexts_ = nlohmann::json::object();
};

} // namespace navorel
