/*
 * Drives MainDelegate through its launch, activation and reopen calls, and records which shell
 * hooks and environment callbacks run, in order. A QueueExecutor stands in as the main executor.
 * advance steps its clock, so the DelayedShutdown made with a 120.1 delay either fires or doesn't
 * without real waiting. The fixture's defaults and shutdown overrides stay installed for the whole
 * test, so anything one case arms must be undone before the next case.
 */
#include "Main/MainDelegate.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "UserDefaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

class MainDelegateTest : public ::testing::Test {
protected:
    // Each hook only appends its name to ran, so a test checks both which hooks ran and their
    // order with a single vector comparison.
    MainDelegateTest() {
        hooks.showMainWindowOnHome = [this] { ran.push_back("showMainWindowOnHome"); };
        hooks.registerUpdateNotifications = [this] { ran.push_back("registerUpdateNotifications"); };
        hooks.prepareUpdatesAfterLaunch = [this](bool hidden) {
            ran.push_back(hidden ? "prepareUpdatesAfterLaunch(hidden)" : "prepareUpdatesAfterLaunch(visible)");
        };
    }

    // schedulePostLaunchWork records that it was asked but never runs the work it is given, so
    // only the scheduling itself shows in ran.
    MainDelegate::Environment environment(bool hidden, bool testProcess = false) {
        return {
            .isApplicationHidden = [hidden] { return hidden; },
            .isTestProcess = [testProcess] { return testProcess; },
            .prepareDiagnostics = [this] { ran.push_back("prepareDiagnostics"); },
            .schedulePostLaunchWork = [this](std::function<void()>) { ran.push_back("schedulePostLaunchWork"); },
        };
    }

    std::vector<std::string> ran;
    bool terminated = false;
    ShellHooks hooks;
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride{main};
    DependencyOverride<UserDefaultsKey> defaults{std::make_shared<FakeUserDefaults>()};
    // No window is ever shown here, so the application counts as hidden.
    DependencyOverride<DelayedShutdownKey> shutdown{DelayedShutdown::make(
        {.isAppHidden = [] { return true; }, .terminateApplication = [this] { terminated = true; }, .mainExecutor = main,
         .log = [](std::string_view, std::source_location) {}},
        120.1)};
};

TEST_F(MainDelegateTest, EachLaunchKindShowsArmsAndSchedulesWhatItShould) {
    struct Case {
        const char* name;
        bool hidden;
        bool fromNotification;
        std::vector<std::string> ran;
        bool terminatesAfterTheDelay;
    };
    // Only a visible launch that did not come from a notification shows the main window, and only
    // the two hidden launches end in termination once the delay has passed.
    const Case cases[] = {
        {"person", false, false, {"prepareUpdatesAfterLaunch(visible)", "schedulePostLaunchWork", "showMainWindowOnHome"}, false},
        {"notification", false, true, {"prepareUpdatesAfterLaunch(visible)", "schedulePostLaunchWork"}, false},
        {"hidden", true, false, {"prepareUpdatesAfterLaunch(hidden)", "schedulePostLaunchWork"}, true},
        {"hidden from a notification", true, true, {"prepareUpdatesAfterLaunch(hidden)", "schedulePostLaunchWork"}, true},
    };
    for (const auto& c : cases) {
        ran.clear();
        terminated = false;
        MainDelegate delegate(hooks, environment(c.hidden));
        delegate.applicationDidFinishLaunching(c.fromNotification);
        EXPECT_EQ(ran, c.ran) << c.name;
        // 121 is past the 120.1 given to DelayedShutdown::make, so an armed shutdown has fired by
        // now.
        main->advance(121);
        EXPECT_EQ(terminated, c.terminatesAfterTheDelay) << c.name;
        // The shutdown override is shared by every case, so a shutdown armed by a hidden case is
        // turned off here before the next case runs.
        dependency<DelayedShutdownKey>()->deactivate();
    }
}

TEST_F(MainDelegateTest, BecomingActiveCallsOffTheShutdownOfAHiddenLaunch) {
    MainDelegate delegate(hooks, environment(true));
    delegate.applicationDidFinishLaunching(false);
    // 60 and then 120 make 180, well past 120.1, so if nothing is terminated it is because
    // becoming active stopped the shutdown, not because too little time passed.
    main->advance(60);
    delegate.applicationDidBecomeActive();
    main->advance(120);
    EXPECT_FALSE(terminated);
}

TEST_F(MainDelegateTest, TestProcessRunsNoLaunchStep) {
    // This process is both hidden and a test process, and still neither a hook nor the shutdown
    // runs.
    MainDelegate delegate(hooks, environment(true, true));
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching(false);
    main->advance(121);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(terminated);

    MainDelegate launched(hooks, environment(false));
    launched.applicationWillFinishLaunching();
    // An ordinary process's will-finish step registers update notifications before it prepares
    // diagnostics.
    EXPECT_EQ(ran, (std::vector<std::string>{"registerUpdateNotifications", "prepareDiagnostics"}));
}

TEST_F(MainDelegateTest, ReopenShowsTheMainWindowOnlyWhenNoneIsVisible) {
    MainDelegate delegate(hooks, environment(false));
    // Passing true returns true and calls no hook. Passing false shows the main window on home and
    // returns false.
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(ran, std::vector<std::string>{"showMainWindowOnHome"});
}

} // namespace
