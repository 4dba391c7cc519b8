#pragma once

#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContext.h"
#include "State/AssistiveAccessStatus.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The standalone script that brings a browser to the front, reads its first
// menu item through System Events and asks it for its first window: the
// requests that make the system ask the person to allow control. It answers
// true when the browser answered, and false when the browser could not be
// driven or control was refused; a browser that it started for the probe is
// quit again.
std::string browserPermissionProbeScript(std::string_view bundleIdentifier);

// What the probe recorded for one browser.
struct BrowserPermissionOutcome {
    TargetContext browser;
    AssistiveAccessStatus status = AssistiveAccessStatus::unknown;

    friend bool operator==(const BrowserPermissionOutcome&, const BrowserPermissionOutcome&) = default;
};

// Resets every browser state, then probes the supported browsers one after
// the other, in their order: one that is not installed is recorded as
// `appNotInstalled`, an installed one as `requesting` while its script runs,
// then `granted` when it answered and `denied` when it refused or the run
// failed. Blocks while the scripts run (seconds per browser): call it from a
// worker, never from the main executor.
std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess();
// The same over the given installed browsers.
std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess(const TargetContextSet& installedBrowsers);

// Asks one browser; true when it answered. The live one runs the probe
// script; the onboarding's tests hand in their own.
using BrowserProbe = std::function<bool(const TargetContext& browser)>;
bool probeBrowserWithScript(const TargetContext& browser);
// The same flow with the given probe for each installed browser.
std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess(const TargetContextSet& installedBrowsers,
                                                                     const BrowserProbe& probe);

} // namespace navorel
