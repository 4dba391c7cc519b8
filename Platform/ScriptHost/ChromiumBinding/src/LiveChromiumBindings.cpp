#include "ChromiumBinding/LiveChromiumBindings.h"

#include "ChromiumBinding/DevToolsChromiumBinding.h"
#include "Dependencies/DependencyValues.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "SystemEventsBinding/WorkspaceSystemEvents.h"

namespace navorel {

void addChromiumBindings(ScriptApplications& applications, std::shared_ptr<ChromiumBrowserRegistry> registry) {
    for (const auto& member : chromiumFamily()) {
        std::string bundleIdentifier = member.bundleIdentifier;
        std::string name = member.name;
        applications.add(bundleIdentifier, name,
                         [registry, bundleIdentifier, name]() -> std::shared_ptr<ScriptableApplication> {
                             auto browser = registry->browser(bundleIdentifier);
                             if (browser) {
                                 return makeChromiumApplication(name,
                                                                std::make_shared<DevToolsChromiumBinding>(*browser));
                             }
                             if (browser.error().kind == BrowserAccessError::Kind::notInstalled) return nullptr;
                             // Asked from inside the run: the error becomes the script's.
                             throw scriptError(browser.error(), name);
                         });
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
