/*
 * Makes the two ErrorCaptureClient values. The test one stores each message in a shared spy. The
 * live one forwards each message to the error reporter, which it looks up at every call.
 */
#include "ErrorTracking/ErrorCaptureClient.h"

#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReportingService.h"

namespace navorel {

ErrorCaptureClient ErrorCaptureClient::spying(std::shared_ptr<Spy> spy) {
    ErrorCaptureClient client;
    // The lambda keeps its own share of the spy, so the spy lives as long as any copy of capture
    // does.
    client.capture = [spy](const std::string& message) { spy->append(message); };
    client.spy = std::move(spy);
    return client;
}

ErrorCaptureClientKey::Value ErrorCaptureClientKey::liveValue() {
    ErrorCaptureClient client;
    // The event identifier is of no use to the caller.
    client.capture = [](const std::string& message) { dependency<ErrorReportingServiceKey>()->captureMessage(message); };
    return client;
}

} // namespace navorel
