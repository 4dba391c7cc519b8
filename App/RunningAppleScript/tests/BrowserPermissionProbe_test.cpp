// The probe run by the AppleScript interpreter against browsers held in
// memory, with the outcomes read back from the stored browser states.
#include "RunningAppleScript/BrowserPermissionProbe.h"

#include "Concurrency/MainExecutor.h"
#include "ScriptedBrowserTesting/InMemoryBrowser.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "ScriptInterpreter/SystemEvents.h"
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"
#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using Status = AssistiveAccessStatus;

namespace {

// System Events as it answers when the person refused to let this
// application control other applications.
class RefusingSystemEvents final : public SystemEvents {
public:
    // Wraps the fake and forwards every call except setFrontmost, which always fails with -1743
    // and the not-authorized message.
    explicit RefusingSystemEvents(std::shared_ptr<FakeSystemEvents> inner) : inner_(std::move(inner)) {}
    BindingResult<std::vector<SystemEventsProcess>> processes() override { return inner_->processes(); }
    BindingResult<void> setFrontmost(const std::string&, bool) override {
        return bindingError(-1743, "Not authorized to send Apple events to System Events.");
    }
    BindingResult<void> setVisible(const std::string& name, bool visible) override { return inner_->setVisible(name, visible); }
    BindingResult<void> activate(const std::string& name) override { return inner_->activate(name); }
    BindingResult<void> clickMenuItem(const std::string& name, std::int64_t menu, std::int64_t item) override {
        return inner_->clickMenuItem(name, menu, item);
    }

private:
    std::shared_ptr<FakeSystemEvents> inner_;
};

// One row of the outcome table: the status the probe should record for Chrome under these three
// conditions.
struct ProbeCase {
    const char* name;
    bool chromeAddressable;  // the browser's dictionary is reachable at all
    bool chromeHasWindow;
    bool systemEventsRefuses;
    Status expected;
};

class BrowserPermissionProbeTest : public ::testing::TestWithParam<ProbeCase> {
protected:
    RunEnvironment env;
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride{main};
    // Model of the browser behind the Chrome bundle identifier; in this fixture, windows are added
    // only by compose.
    std::shared_ptr<InMemoryBrowser> browser = std::make_shared<InMemoryBrowser>("124.0.6367.60");
    std::shared_ptr<FakeSystemEvents> systemEvents = std::make_shared<FakeSystemEvents>();
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    // Probe scripts run in an interpreter host over these applications, with a virtual clock.
    DependencyOverride<ScriptHostKey> interpreter{std::make_shared<InterpreterScriptHost>(
        InterpreterScriptHost::Configuration{applications, std::make_shared<VirtualScriptClock>(), {}})};

    void compose(const ProbeCase& c) {
        // Two processes are known to System Events; the second belongs to Chrome and offers a File
        // menu with New Tab.
        systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                    {"Google Chrome", "com.google.chrome", false, true, {}, {{"File", {"New Tab"}}}}});
        std::shared_ptr<SystemEvents> events = systemEvents;
        // When refusing, only setFrontmost changes; process listing and the other calls still
        // answer from the fake.
        if (c.systemEventsRefuses) events = std::make_shared<RefusingSystemEvents>(systemEvents);
        applications->add(systemEventsBundleIdentifier, "System Events", [events] { return makeSystemEventsApplication(events); });
        // Without this registration the interpreter cannot address Chrome at all, which is the
        // notAddressable case.
        if (c.chromeAddressable) {
            auto model = browser;
            applications->add("com.google.chrome", "Google Chrome",
                              [model] { return makeChromiumApplication("Google Chrome", model); });
        }
        // Chrome with no window is the withoutWindow case.
        if (c.chromeHasWindow) browser->addWindow({.tabs = {{.title = "A", .url = "https://a.example/"}}});
    }
};

TEST_P(BrowserPermissionProbeTest, RecordsWhetherTheInstalledBrowserCouldBeDriven) {
    const auto& c = GetParam();
    compose(c);

    const auto outcomes = requestBrowserAutomationAccess(TargetContextSet{chrome});

    const auto stored = browserStatesKey().get();
    // There is one outcome per supported browser, whether or not it was asked for.
    ASSERT_EQ(outcomes.size(), supportedBrowsers().size());
    for (const auto& outcome : outcomes) {
        // Only Chrome is installed here, so every other browser must be reported and stored as not
        // installed.
        const Status expected = outcome.browser == chrome ? c.expected : Status::appNotInstalled;
        EXPECT_EQ(outcome.status, expected) << outcome.browser.id();
        EXPECT_EQ(stored.at(outcome.browser.id()).assistiveAccess, expected) << outcome.browser.id();
    }
    // The browser was running before the probe, so it is left running.
    EXPECT_FALSE(browser->quitRequested());
    // The probe must leave no temporary script files behind.
    EXPECT_TRUE(env.tempFileNames().empty());
}

// Only the case that is addressable, has a window and is not refused ends as granted; each failing
// condition alone gives denied.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BrowserPermissionProbeTest,
    ::testing::Values(ProbeCase{"answering", true, true, false, Status::granted},
                      ProbeCase{"refusedBySystemEvents", true, true, true, Status::denied},
                      ProbeCase{"withoutWindow", true, false, false, Status::denied},
                      ProbeCase{"notAddressable", false, true, false, Status::denied}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserPermissionProbe, MarksBrowserRequestingWhileItsScriptRunsAndSkipsTheOnesNotInstalled) {
    RunEnvironment env;
    auto main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride{main};
    std::vector<Status> seenWhileRunning;
    // The fake host records Chrome's stored status at the moment the probe script runs and answers
    // a fixed reply.
    env.host->setResponder([&](const FakeScriptHost::Call&) {
        seenWhileRunning.push_back(browserStatesKey().get().at(chrome.id()).assistiveAccess);
        return ScriptCompletion{nlohmann::json::array({true, "", "true"}), std::nullopt};
    });
    // A stale grant for the Safari identifier, which the probe must reset.
    UserDefaultsManager::shared().setAssistiveAccess(Status::granted, TargetContext("com.apple.safari", "Safari"));

    const auto outcomes = requestBrowserAutomationAccess(TargetContextSet{chrome});

    // requesting is stored only while the script runs; afterwards granted replaces it.
    EXPECT_EQ(seenWhileRunning, std::vector<Status>{Status::requesting});
    EXPECT_EQ(env.host->calls().size(), 1u);
    EXPECT_EQ(browserStatesKey().get().at(chrome.id()).assistiveAccess, Status::granted);
    // The earlier grant was reset before the walk.
    EXPECT_EQ(browserStatesKey().get().at("com.apple.safari").assistiveAccess, Status::appNotInstalled);

    // An empty target set still yields one outcome per supported browser but runs no script.
    EXPECT_TRUE(requestBrowserAutomationAccess(TargetContextSet{}).size() == supportedBrowsers().size());
    EXPECT_EQ(env.host->calls().size(), 1u);
}

TEST(BrowserPermissionProbe, ScriptKeepsTheBundleIdentifierOneStringLiteral) {
    // The identifier a"b\c must appear as a\"b\\c, with both the quote and the backslash escaped,
    // so it stays one string literal.
    const auto script = browserPermissionProbeScript("a\"b\\c");
    EXPECT_NE(script.find("set bundleID to \"a\\\"b\\\\c\"\n"), std::string::npos);
}

} // namespace
