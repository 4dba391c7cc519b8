#pragma once

#include "UserDefaults/SharedValue.h"

#include <string>

namespace navorel {

// Starts error tracking once at launch with the application's settings, and
// sends a one-time launch message per application version when asked.
struct ErrorReportManager {
    std::string dsn;
    bool isDevBuild = false;
    bool isBetaBuild = false;
    std::string appVersion;

    ErrorReportManager(std::string dsn, bool isDevBuild, bool isBetaBuild, std::string appVersion, bool sendLaunchPing);

    static std::string environmentName(bool isDevBuild, bool isBetaBuild);
    static double tracesSampleRate(bool isDevBuild, bool isBetaBuild);
    // The application version for which the launch message was last sent
    // (user-defaults key "48ae42df", the empty text until then).
    static SharedValue<std::string> lastLaunchPingForVersion();

    // The endpoint the application is configured with: the environment
    // variable NAVOREL_ERROR_REPORTING_DSN, else the user default
    // "ErrorReportingDSN"; the empty text turns reporting off.
    static std::string configuredDSN(const UserDefaults& defaults);
};

} // namespace navorel
