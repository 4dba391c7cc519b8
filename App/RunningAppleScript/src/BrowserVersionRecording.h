#pragma once

#include "BrowserHandling/TargetContext.h"

#include <string>

namespace navorel {

// Keeps the version a script reported as the browser's persisted version.
void recordBrowserVersion(const std::string& version, const TargetContext& targetContext);

} // namespace navorel
