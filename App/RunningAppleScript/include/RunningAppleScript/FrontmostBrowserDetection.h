#pragma once

#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContext.h"
#include "RunningAppleScript/ScriptRunError.h"

#include <expected>
#include <string>

namespace navorel {

// The standalone script that answers, as a JSON string, the lower-case
// bundle identifier of the installed supported browser in front, or else of
// the application that comes to the front when the frontmost one hides.
std::string frontmostBrowserDetectionScript();
// The same script offering the given browsers.
std::string frontmostBrowserDetectionScript(const TargetContextSet& installedBrowsers);

// The installed supported browser the user is looking at. Without a display
// the run's own error says so; any other failure of the detection run, and
// an answer that is no installed supported browser, give
// `frontAppIsNotABrowser`. Blocks while the detection script runs.
std::expected<TargetContext, ScriptRunError> detectFrontmostBrowser();

} // namespace navorel
