#pragma once

#include "BrowserHandling/TargetContext.h"

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Stand-ins for the supported-browser registry and the browser-state store,
// which are being built in their own modules; they go when those land.
std::vector<TargetContext> installedSupportedBrowsers();
std::optional<TargetContext> installedSupportedBrowser(const std::string& bundleIdentifier);

} // namespace navorel
