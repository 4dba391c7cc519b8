#pragma once

#include "Updater/StandardUpdaterController.h"

#include <functional>
#include <optional>
#include <string>

namespace navorel {

// The address of the update feed: the one the application is built with, or
// in a process that runs tests the environment variable
// NAVOREL_UPDATE_FEED_URL when it is set and not empty.
std::string configuredUpdateFeedURL();

// How the update service's updater is set up, made when the service first
// reaches its updater. Live: the configured feed, libcurl, the update
// window and the link opener.
struct FeedUpdaterSettingsKey {
    using Value = std::function<UpdaterSettings(const std::string& installedVersion)>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

} // namespace navorel
