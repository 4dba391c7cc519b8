// The probe against real Chromium processes: a private headless one that
// serves a debugging port, and one that runs without it and so cannot be
// driven.
#include "RunningAppleScript/BrowserPermissionProbe.h"

#include "BrowserTesting/TestBrowser.h"
#include "ChromiumBinding/LiveChromiumBindings.h"
#include "ChromiumBrowser/ChromiumBrowserAccess.h"
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "Concurrency/MainExecutor.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptedBrowserTesting/BrowserMachine.h"
#include "State/SharedKeys.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace navorel;
using namespace navorel::testing;
using Status = AssistiveAccessStatus;
namespace fs = std::filesystem;

namespace {

// Refuses every launch, so the probe can only reach a Chromium process that the test already
// started.
std::expected<DevToolsEndpoint, std::string> refusingLauncher(const ChromiumBrowserAccess::LaunchRequest&) {
    return std::unexpected("no browser is started here");
}

class BrowserPermissionProbeInChromium : public ::testing::Test {
protected:
    void SetUp() override {
        // Uses FAIL rather than a skip, so a missing Chromium shows up as a failed test.
        if (!TestBrowser::chromiumExecutable()) FAIL() << "Chromium is not installed (scripts/setup installs it)";
    }

    // Runs the probe with Chromium as the one installed browser, addressed
    // through a machine on which only the given process runs.
    std::vector<BrowserPermissionOutcome> probe(pid_t pid, const fs::path& userDataDir) {
        // The machine sees exactly this process with its profile directory, and the registry
        // locates browsers through that machine.
        machine.addRunningChromium(pid, userDataDir);
        auto registry = std::make_shared<ChromiumBrowserRegistry>(
            ChromiumBrowserAccess(ChromiumBrowserLocator(machine.host()), refusingLauncher));
        auto applications = std::make_shared<ScriptApplications>();
        addChromiumBindings(*applications, registry);
        // The probe runs its AppleScript through an interpreter host with a live clock, reaching
        // Chromium through the bindings added above.
        DependencyOverride<ScriptHostKey> host{std::make_shared<InterpreterScriptHost>(
            InterpreterScriptHost::Configuration{applications, std::make_shared<LiveScriptClock>(), {}})};
        return requestBrowserAutomationAccess(TargetContextSet{chromium});
    }

    // Returns the status of the first Chromium outcome, or unknown when none was returned.
    static Status recorded(const std::vector<BrowserPermissionOutcome>& outcomes) {
        for (const auto& outcome : outcomes)
            if (outcome.browser == chromium) return outcome.status;
        return Status::unknown;
    }

    RunEnvironment env;
    DependencyOverride<MainExecutorKey> mainOverride{std::make_shared<QueueExecutor>()};
    BrowserMachine machine;
};

TEST_F(BrowserPermissionProbeInChromium, BrowserWithDebuggingPortIsGrantedAndKeepsRunning) {
    auto browser = TestBrowser::start();
    ASSERT_TRUE(browser) << browser.error();

    const auto outcomes = probe((*browser)->pid(), (*browser)->userDataDir());

    EXPECT_EQ(recorded(outcomes), Status::granted);
    EXPECT_EQ(browserStatesKey().get().at(chromium.id()).assistiveAccess, Status::granted);
    // Every other supported browser is reported as not installed, since the machine runs only
    // Chromium.
    for (const auto& outcome : outcomes) {
        if (outcome.browser != chromium) {
            EXPECT_EQ(outcome.status, Status::appNotInstalled) << outcome.browser.id();
        }
    }
    // A browser that ran before the probe is not quit by it.
    auto connection = (*browser)->connect();
    ASSERT_TRUE(connection);
    auto targets = (*connection)->call("Target.getTargets");
    ASSERT_TRUE(targets);
    // A non-empty target list over the debugging connection shows the browser still serves its
    // port.
    EXPECT_FALSE(targets->at("targetInfos").empty());
}

TEST_F(BrowserPermissionProbeInChromium, BrowserWithoutDebuggingPortIsDenied) {
    // The profile lives in the run environment's scripts folder, and XDG_CONFIG_HOME points into
    // it, so the process keeps its configuration under the test's folder.
    const fs::path profile = fs::path(env.scriptsFolder) / "profile";
    fs::create_directories(profile / "config");
    // Started without a remote debugging flag, so the probe finds the process but cannot drive it.
    auto process = ChildProcess::start({TestBrowser::chromiumExecutable()->string(), "--headless=new", "--disable-gpu",
                                        "--no-sandbox", "--no-first-run", "--disable-background-networking",
                                        "--disable-component-update", "--disable-sync", "--log-level=3",
                                        "--user-data-dir=" + profile.string(), "about:blank"},
                                       {{"XDG_CONFIG_HOME", (profile / "config").string()}});
    ASSERT_TRUE(process);

    const auto outcomes = probe(process->pid(), profile);

    EXPECT_EQ(recorded(outcomes), Status::denied);
    EXPECT_EQ(browserStatesKey().get().at(chromium.id()).assistiveAccess, Status::denied);
    // Denial does not stop the process; the test stops it itself.
    EXPECT_TRUE(process->isRunning());
    process->stop();
}

} // namespace
