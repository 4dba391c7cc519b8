#pragma once

#include "BrowserHandling/SupportedBrowsers.h"

#include <functional>
#include <string>
#include <vector>

namespace navorel {

// What the onboarding needs from the rest of the application. Every member
// has a default, so the window works (and is testable) on its own; the shell
// fills in the browser probe.
struct OnboardingServices {
    // Asks one installed browser for permission to control it; true when
    // granted. Blocks, off the main thread. Without a probe every installed
    // browser counts as refused.
    std::function<bool(const TargetContext& browser)> probeBrowser;
    // Default: the installed supported browsers of this process.
    std::function<TargetContextSet()> installedBrowsers;
    // Default: the names of the supported browsers running now.
    std::function<std::vector<std::string>()> runningBrowserNames;
    // Runs before the window is shown. Default: the shared visible
    // presentation policy.
    std::function<void()> prepareForVisiblePresentation;

    // The members left empty, filled with their defaults.
    OnboardingServices withDefaults() const;
};

// Asks every installed supported browser, in the supported order and one
// after the other, storing each status at once: all `unknown` first, then
// `requesting` and `granted` or `denied` for an installed browser,
// `appNotInstalled` for the others. Blocks: call it off the main thread.
void requestBrowserAutomationAccess(const OnboardingServices& services);

// "A", "A and B", "A, B, and C"; empty for none.
std::string listText(const std::vector<std::string>& items);

} // namespace navorel
