/*
 * Starts the error-reporting service for one build and sends a launch message only when the app
 * version differs from the one last stored. The constructor passes start a callback that fills
 * ErrorReportingOptions from the build flags and AppDetails. When asked, it then compares
 * appVersion with the version kept in user defaults, captures the message only on a mismatch and
 * stores the new version afterwards. configuredDSN takes the endpoint string from the environment
 * first and from the defaults second.
 */
#include "ErrorTracking/ErrorReportManager.h"

#include "AppDetails/AppDetails.h"
#include "Dependencies/DependencyValues.h"
#include "ErrorTracking/ErrorCaptureClient.h"
#include "ErrorTracking/ErrorReportingService.h"

#include <cstdlib>

namespace navorel {

ErrorReportManager::ErrorReportManager(std::string dsn, bool isDevBuild, bool isBetaBuild, std::string appVersion,
                                       bool sendLaunchPing)
    : dsn(std::move(dsn)), isDevBuild(isDevBuild), isBetaBuild(isBetaBuild), appVersion(std::move(appVersion)) {
    const std::string environment = environmentName(isDevBuild, isBetaBuild);
    // The callback captures by reference and reads this->dsn, because the parameter dsn has
    // already been moved into the member by this point.
    dependency<ErrorReportingServiceKey>()->start([&](ErrorReportingOptions& options) {
        options.debug = false;
        options.dist = AppDetails::build();
        options.dsn = this->dsn;
        options.enableAppHangTracking = false;
        options.enableCoreDataTracing = false;
        options.enableCaptureFailedRequests = true;
        options.enableFileIOTracing = false;
        options.enableMetricKit = true;
        options.environment = environment;
        options.tracesSampleRate = tracesSampleRate(isDevBuild, isBetaBuild);
        options.releaseName = AppDetails::versionWithBuild() + " Linux";
        options.enableSwiftAsyncStacktraces = true;
    });

    // Returning here leaves user defaults neither read nor written.
    if (!sendLaunchPing) return;
    auto lastPing = lastLaunchPingForVersion();
    // A second launch of 1.4.0 (212) finds that version already stored and sends nothing.
    if (lastPing.get() == this->appVersion) return;
    dependency<ErrorCaptureClientKey>().capture("Initial launch after install/update");
    lastPing.set(this->appVersion);
}

std::string ErrorReportManager::environmentName(bool isDevBuild, bool isBetaBuild) {
    if (isDevBuild) return isBetaBuild ? "Dev Beta" : "Dev";
    return isBetaBuild ? "Beta" : "Production";
}

double ErrorReportManager::tracesSampleRate(bool isDevBuild, bool isBetaBuild) {
    // Only a non-dev beta samples every trace; Production, Dev and Dev Beta all use 0.25.
    return isBetaBuild && !isDevBuild ? 1.0 : 0.25;
}

SharedValue<std::string> ErrorReportManager::lastLaunchPingForVersion() {
    return openShared(AppStorageKey<std::string>{"48ae42df", dependency<UserDefaultsKey>()}, std::string());
}

std::string ErrorReportManager::configuredDSN(const UserDefaults& defaults) {
    // A set but empty variable counts as unset and falls through to the defaults. With neither
    // source present the result is an empty string.
    if (const char* fromEnvironment = std::getenv("NAVOREL_ERROR_REPORTING_DSN"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return defaults.string("ErrorReportingDSN").value_or("");
}

} // namespace navorel
