#pragma once

#include "BrowserHandling/TargetContext.h"

namespace navorel::testing {

// The machine these tests run on, fixed before the first test, since the
// installed applications are scanned once per process: Google Chrome and
// Safari are the supported browsers installed; Vivaldi is not.
inline const TargetContext installedChrome{"com.google.chrome", "Google Chrome"};
inline const TargetContext installedSafari{"com.apple.safari", "Safari"};

// The names the tests use for them: the installed Google Chrome, and the
// Chromium that the browser tests start.
inline const TargetContext& chrome = installedChrome;
inline const TargetContext chromium{"org.chromium.chromium", "Chromium"};

} // namespace navorel::testing
