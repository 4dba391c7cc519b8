#pragma once

#include "BrowserHandling/TargetContext.h"

// The browsers as the workspace names them, for the tests of several files.
namespace knownBrowsers {

inline const navorel::TargetContext brave("com.brave.browser", "Brave Browser");
inline const navorel::TargetContext chromium("org.chromium.chromium", "Chromium");
inline const navorel::TargetContext chrome("com.google.chrome", "Google Chrome");
inline const navorel::TargetContext edge("com.microsoft.edgemac", "Microsoft Edge");
inline const navorel::TargetContext safari("com.apple.safari", "Safari");
inline const navorel::TargetContext vivaldi("com.vivaldi.vivaldi", "Vivaldi");

} // namespace knownBrowsers
