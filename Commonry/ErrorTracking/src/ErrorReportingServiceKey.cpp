/*
 * Supplies the production value of the reporting-service dependency: a new live service that sends
 * through a curl transport.
 */
#include "ErrorTracking/LiveErrorReportingService.h"

namespace navorel {

ErrorReportingServiceKey::Value ErrorReportingServiceKey::liveValue() {
    return std::make_shared<LiveErrorReportingService>(std::make_shared<CurlErrorEventTransport>());
}

} // namespace navorel
