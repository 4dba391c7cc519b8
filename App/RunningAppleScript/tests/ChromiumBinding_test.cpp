// How a browser that cannot be reached shows in a run.
#include "ChromiumBinding/LiveChromiumBindings.h"
#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/Scriptacular.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptedBrowserTesting/BrowserMachine.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace navorel;

namespace {

// Each test registers Chromium bindings against a made-up machine whose launcher always fails, so
// no real browser can be reached.
class UnreachableChromium : public ::testing::Test {
protected:
    ScriptRunResult<std::vector<BrowserTabData>> listTabs() {
        // The registry finds browsers through the fake machine's host; any launch request gets the
        // error text instead of an endpoint.
        addChromiumBindings(*applications, std::make_shared<ChromiumBrowserRegistry>(ChromiumBrowserAccess(
                                               ChromiumBrowserLocator(machine.host()),
                                               [](const ChromiumBrowserAccess::LaunchRequest&)
                                                   -> std::expected<DevToolsEndpoint, std::string> {
                                                   return std::unexpected("no browser is started here");
                                               })));
        // The same tab-listing script as the browser tests, aimed at Chromium by bundle id and
        // name.
        return Scriptacular::create(windowCountGuardSnippet() + "\nreturn success(my getListOfTabs())", {}, "",
                                    TargetContext("org.chromium.chromium", "Chromium"), false)
            ->runReturningTabDataList();
    }

    navorel::testing::BrowserMachine machine;
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    // The interpreter runs with a virtual clock over the fixture's application set, so the
    // bindings added in listTabs are the ones that scripts see.
    DependencyOverride<ScriptHostKey> interpreter{std::make_shared<InterpreterScriptHost>(
        InterpreterScriptHost::Configuration{applications, std::make_shared<VirtualScriptClock>(), {}})};
};

TEST_F(UnreachableChromium, ABrowserThatIsNotInstalledIsAMissingApplication) {
    auto tabs = listTabs();
    ASSERT_FALSE(tabs);
    // The fake machine has no Chromium running at all, so the run reports the browser as not
    // found.
    EXPECT_EQ(tabs.error(), ScriptacularError::browserNotFound);
}

TEST_F(UnreachableChromium, ABrowserRunningWithoutDebuggingPortSaysHowToStartItOnLinux) {
    // Our own process stands in for the browser: it has no DevToolsActivePort.
    machine.addRunningChromium(::getpid(), machine.root / "profile");

    auto tabs = listTabs();
    ASSERT_FALSE(tabs);
    const std::string message = errorDescription(tabs.error());
    // The message names the launch flags needed for a debugging port and does not mention Apple
    // Events.
    EXPECT_NE(message.find("--user-data-dir"), std::string::npos) << message;
    EXPECT_NE(message.find("--remote-debugging-port"), std::string::npos) << message;
    EXPECT_EQ(message.find("Apple Events"), std::string::npos) << message;
}

} // namespace
