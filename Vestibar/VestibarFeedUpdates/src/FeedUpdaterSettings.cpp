/*
 * Builds the updater's settings each time the settings function is called. The result holds the
 * feed address, the installed version and display version, the system version as
 * major.minor.patch, and the live fetcher, update window, link opener and main executor.
 */
#include "VestibarFeedUpdates/FeedUpdaterSettings.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "DesktopServices/OperatingSystemVersion.h"
#include "Opening/Opening.h"
#include "VestibarFeedUpdates/FormattedReleaseNotes.h"
#include "Updater/UpdateWindow.h"

#include <cstdlib>

namespace navorel {

std::string configuredUpdateFeedURL() {
    // Only a test context lets the environment override the built-in address, and an empty
    // variable counts as unset.
    if (DependencyValues::context() == DependencyContext::test) {
        if (const char* address = std::getenv("NAVOREL_UPDATE_FEED_URL"); address && *address) return address;
    }
    return NAVOREL_UPDATE_FEED_URL;
}

FeedUpdaterSettingsKey::Value FeedUpdaterSettingsKey::liveValue() {
    return [](const std::string& installedVersion) {
        // For example, system parts 14, 2 and 1 become "14.2.1" below.
        const auto system = dependency<OperatingSystemVersionKey>()();
        return UpdaterSettings{
            .feedURL = configuredUpdateFeedURL(),
            .installedVersion = installedVersion,
            .installedDisplayVersion = AppDetails::version(),
            .systemVersion = std::to_string(system.majorVersion) + "." + std::to_string(system.minorVersion) + "." +
                             std::to_string(system.patchVersion),
            .fetcher = std::make_shared<LiveFeedFetcher>(),
            .userInterface = std::make_shared<LiveUpdateWindow>(AppDetails::name(), makeFormattedReleaseNotes),
            .openLink = [](const std::string& url) { Opening::openURL(url); },
            .mainExecutor = dependency<MainExecutorKey>(),
            .runInBackground = {},
        };
    };
}

} // namespace navorel
