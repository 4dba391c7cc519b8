/*
 * Reports an error through the reporting service and sets the caller's metadata as the scope's
 * Custom Metadata context. Metadata that is not a JSON object becomes an empty object, which also
 * clears the metadata left by the previous report.
 */
#include "ErrorTracking/ErrorReporter.h"

#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorReportingService.h"

namespace navorel {

void ErrorReporter::handle(const ErrorValue& error, const nlohmann::json& metadata) {
    auto service = dependency<ErrorReportingServiceKey>();
    service->configureScope([&](ErrorReportingScope& scope) {
        scope.setContext("Custom Metadata", metadata.is_object() ? metadata : nlohmann::json::object());
        service->captureError(error);
    });
}

} // namespace navorel
