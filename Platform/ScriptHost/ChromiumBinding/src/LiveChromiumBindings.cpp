#include "ChromiumBinding/LiveChromiumBindings.h"

#include "ChromiumBrowser/BrowserAccessError.h"
#include "Dependencies/DependencyValues.h"
#include "ScriptInterpreter/ChromiumDictionary.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "SystemEventsBinding/WorkspaceSystemEvents.h"

namespace navorel {

namespace {

// What the Chromium family reports when JavaScript from Apple Events is off.
constexpr int eventNotPermitted = -1743;

// The AppleScript error a script sees when the browser cannot be reached.
ScriptError scriptError(const BrowserAccessError& error, const std::string& applicationName) {
    using Kind = BrowserAccessError::Kind;
    switch (error.kind) {
    case Kind::notInstalled:
        return {ScriptErrorNumber::cantGet, "Can’t get application \"" + applicationName + "\"."};
    case Kind::runningWithoutDebuggingPort:
        // The refusal of a browser that cannot be controlled, with what to do
        // about it on Linux; it deliberately avoids the wording of the setting
        // other platforms have, which callers would otherwise point to.
        return {eventNotPermitted, error.message()};
    case Kind::notAnswering:
        // A time-out, as for an application that does not answer its events,
        // in words that name the browser.
        return {ScriptErrorNumber::timedOut, error.message()};
    case Kind::launchFailed:
    case Kind::connectFailed: break;
    }
    return {ScriptErrorNumber::foreign, error.message()};
}

// The browser as one run sees it: the run's reads share one snapshot until a
// command changes the browser. The pointer holds the run's scope, which ends
// with the run's application object.
std::shared_ptr<ChromiumBinding> forOneRun(std::shared_ptr<ChromiumBrowser> browser) {
    auto run = std::make_shared<ChromiumBrowserRun>(browser);
    return std::shared_ptr<ChromiumBinding>(std::move(run), browser.get());
}

} // namespace

void addChromiumBindings(ScriptApplications& applications, std::shared_ptr<ChromiumBrowserRegistry> registry) {
    for (const auto& member : chromiumBrowserKinds()) {
        std::string bundleIdentifier = member.bundleIdentifier;
        std::string name = member.name;
        applications.add(bundleIdentifier, name,
                         [registry, bundleIdentifier, name]() -> std::shared_ptr<ScriptableApplication> {
                             auto browser = registry->browser(bundleIdentifier);
                             if (browser) return makeChromiumApplication(name, forOneRun(*browser));
                             if (browser.error().kind == BrowserAccessError::Kind::notInstalled) return nullptr;
                             // Asked from inside the run: the error becomes the script's.
                             throw scriptError(browser.error(), name);
                         },
                         [registry, bundleIdentifier] { return registry->lookAhead(bundleIdentifier); });
    }
}

void installLiveChromiumBindings() {
    InterpreterScriptHost::Configuration configuration;
    addChromiumBindings(*configuration.applications, dependency<ChromiumBrowserRegistryKey>());
    // The frontmost browser is found through System Events.
    addSystemEventsBinding(*configuration.applications);
    installLiveScriptInterpreter(std::move(configuration));
}

} // namespace navorel
