#pragma once

#include "BrowserHandling/TargetContext.h"

#include <tsl/ordered_set.h>

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Unique contexts in the order they were first added.
using TargetContextSet = tsl::ordered_set<TargetContext>;

// The browsers the system can drive, in the order every derived list keeps.
const TargetContextSet& supportedBrowsers();

// The supported browsers among the installed applications, worked out once
// per process from the shared installed-application scan.
const TargetContextSet& installedSupportedBrowsers();

// The supported browsers that are members of `installedApps` (same id and
// same name), in the order of `supportedBrowsers()`.
TargetContextSet supportedBrowsersAmong(const TargetContextSet& installedApps);

// The supported browsers running right now as ordinary applications, sorted
// by their lower-cased names; each carries the name the running application
// gives itself.
TargetContextSet runningSupportedBrowsers();

// What to tell a caller whose browser identifier found no browser: which
// one is missing, and the browsers that can be driven instead.
std::string unknownBrowserMessage(const std::string& identifier);

// The installed supported browser whose id is exactly `bundleIdentifier`.
std::optional<TargetContext> installedSupportedBrowser(std::string_view bundleIdentifier);

} // namespace navorel
