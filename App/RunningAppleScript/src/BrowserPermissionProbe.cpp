/*
 * Finds out, for each supported browser, whether this app may drive it by Apple events, and keeps
 * the outcome in the user defaults. The probe is an AppleScript built as text: it starts the
 * browser if needed, reads a menu item through System Events, asks the browser for its first
 * window's id, quits a browser it started and brings this app forward again. Callers can pass in
 * the installed set and the probe, and the shortest overload uses the installed browsers and the
 * script probe.
 */
#include "RunningAppleScript/BrowserPermissionProbe.h"

#include "AppDetails/AppDetails.h"
#include "RunningAppleScript/AppleScriptLiteral.h"
#include "RunningAppleScript/Scriptacular.h"
#include "State/UserDefaultsManager.h"

#include <algorithm>

namespace navorel {

// The bundle identifier is escaped for a quoted AppleScript string. The reply's third item is the
// text "true" or "false", and its first item is true either way.
std::string browserPermissionProbeScript(std::string_view bundleIdentifier) {
    std::string script;
    script += "use AppleScript version \"2.4\"\n";
    script += "use scripting additions\n";
    script += "on __MAIN_HANDLER_NAME__()\n";
    script += "    set bundleID to \"" + appleScriptLiteralContent(bundleIdentifier) + "\"\n";
    // Unless System Events can tell that the browser is not running, it is
    // taken for running, so that the probe never quits a browser it did not
    // start.
    script += "    set isAlreadyRunning to true\n";
    script += "    try\n";
    script += "        tell application \"System Events\"\n";
    script += "            set isAlreadyRunning to (count (every process whose bundle identifier is bundleID)) > 0\n";
    script += "        end tell\n";
    script += "    end try\n";
    // Any error in the next block turns answered to false, including a browser with no window to
    // ask, and the clean-up after it still runs.
    script += "    set answered to true\n";
    script += "    try\n";
    script += "        if not isAlreadyRunning then\n";
    // The one-second delay gives a freshly started browser time to come up before System Events
    // looks for its process.
    script += "            tell application id bundleID to activate\n";
    script += "            delay 1\n";
    script += "        end if\n";
    script += "        try\n";
    script += "            tell application \"System Events\"\n";
    script += "                set appName to name of (first application process whose bundle identifier is bundleID)\n";
    script += "                tell process appName\n";
    script += "                    set frontmost to true\n";
    script += "                    get menu item 1 of menu 1 of menu bar 1\n";
    script += "                end tell\n";
    script += "            end tell\n";
    script += "        on error errMsg number errNum\n";
    // Only a refusal of control ends the probe here: a browser without a
    // window on a screen has no menu to read and may still be driven.
    script += "            if errNum is -1743 or errNum is -25211 then error errMsg number errNum\n";
    script += "        end try\n";
    script += "        tell application id bundleID\n";
    script += "            set tmp to id of first window\n";
    script += "        end tell\n";
    script += "        delay 1\n";
    script += "    on error errMsg\n";
    script += "        set answered to false\n";
    script += "    end try\n";
    // This runs whatever answered says, so a browser started only for the probe is quit even when
    // it refused.
    script += "    if not isAlreadyRunning then\n";
    script += "        try\n";
    script += "            tell application id bundleID to quit\n";
    script += "        end try\n";
    script += "    end if\n";
    script += "    try\n";
    // The browser was made frontmost above, so this app is brought back in front; a failure here
    // leaves the answer unchanged.
    script += "        tell application \"" + appleScriptLiteralContent(AppDetails::name()) + "\" to activate\n";
    script += "    end try\n";
    script += "    if answered then return {true, \"\", \"true\"}\n";
    script += "    return {true, \"\", \"false\"}\n";
    script += "end\n";
    return script;
}

std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess() {
    return requestBrowserAutomationAccess(installedSupportedBrowsers());
}

bool probeBrowserWithScript(const TargetContext& browser) {
    auto runner = Scriptacular::create(browserPermissionProbeScript(browser.id()), {}, "", TargetContext::focussed(), true);
    const auto answer = runner->runReturningBool();
    // A refusal and a run that failed are both a browser that cannot be
    // driven: neither may pass for permission.
    return answer && *answer;
}

std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess(const TargetContextSet& installedBrowsers) {
    return requestBrowserAutomationAccess(installedBrowsers, probeBrowserWithScript);
}

std::vector<BrowserPermissionOutcome> requestBrowserAutomationAccess(const TargetContextSet& installedBrowsers,
                                                                     const BrowserProbe& probe) {
    // States are reset first, and each supported browser gets a fresh one below, in the order
    // supportedBrowsers() gives.
    auto& manager = UserDefaultsManager::shared();
    manager.resetBrowserStates();
    std::vector<BrowserPermissionOutcome> outcomes;
    for (const auto& browser : supportedBrowsers()) {
        // A browser counts as installed only when both its id and its name match an entry. An
        // empty installed set marks every supported browser appNotInstalled and never calls the
        // probe.
        const bool installed = std::ranges::any_of(installedBrowsers, [&](const TargetContext& candidate) {
            return candidate.id() == browser.id() && candidate.name() == browser.name();
        });
        if (!installed) {
            manager.setAssistiveAccess(AssistiveAccessStatus::appNotInstalled, browser);
            outcomes.push_back({browser, AssistiveAccessStatus::appNotInstalled});
            continue;
        }
        // requesting is stored before the probe, which can take seconds, so a reader of the
        // defaults sees the check under way.
        manager.setAssistiveAccess(AssistiveAccessStatus::requesting, browser);
        const auto status = probe(browser) ? AssistiveAccessStatus::granted : AssistiveAccessStatus::denied;
        manager.setAssistiveAccess(status, browser);
        outcomes.push_back({browser, status});
    }
    return outcomes;
}

} // namespace navorel
