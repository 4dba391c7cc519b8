/*
 * Tests the process-wide AppState's permissions flag and tab selection with a fake store and a
 * queued main executor that runs posted work only when drained. Because one AppState serves every
 * test, each test first brings the flag or tab to a known value before observing it.
 */
#include "State/AppState.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "State/SharedKeys.h"
#include "State/UserDefaultsManager.h"

#include <gtest/gtest.h>

#include <thread>

using namespace navorel;
using Status = AssistiveAccessStatus;

namespace {
class AppStateTest : public ::testing::Test {
protected:
    // Fresh for each test and installed by the overrides below for the test's duration.
    std::shared_ptr<FakeUserDefaults> store = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    DependencyOverride<UserDefaultsKey> storeOverride{store};
    DependencyOverride<MainExecutorKey> mainOverride{main};

    // The state is one per process: bring it in line with this test's store.
    bool flagFor(const nlohmann::json& stored) {
        // A store of its own, so the cases do not share one in-memory value; null means nothing is
        // stored.
        auto own = std::make_shared<FakeUserDefaults>();
        if (!stored.is_null()) own->set("e09e6ffa", stored);
        DependencyOverride<UserDefaultsKey> scoped{own};
        // Called directly on the test thread, so the flag is current without draining the
        // executor.
        AppState::shared().recomputeAllPermissionsGranted();
        return AppState::shared().allPermissionsGranted();
    }
};

std::string state(std::string_view status) {
    // The compact stored text of one state with the given status name.
    return R"({"assistiveAccess":")" + std::string(status) + R"(","version":"-"})";
}
} // namespace

TEST_F(AppStateTest, AllPermissionsAreGrantedWhenEveryStateIsGrantedOrNotInstalled) {
    struct Case {
        std::string what;
        nlohmann::json stored;
        bool expected;
    };
    // An empty dictionary gives true because no entry fails, while nothing stored gives false
    // through the six unknown defaults; a browser outside the supported list still counts.
    const std::vector<Case> cases{
        {"nothing stored: six unknown defaults", nullptr, false},
        {"an empty dictionary", nlohmann::json::object(), true},
        {"granted and not installed",
         {{"com.apple.safari", state("appNotInstalled")}, {"com.google.chrome", state("granted")}},
         true},
        {"one requesting", {{"com.apple.safari", state("requesting")}, {"com.google.chrome", state("granted")}}, false},
        {"one denied", {{"com.google.chrome", state("denied")}}, false},
        {"one unknown", {{"com.google.chrome", state("unknown")}}, false},
        {"an unsupported browser counts too",
         {{"com.google.chrome", state("granted")}, {"org.example.browser", state("denied")}},
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(flagFor(c.stored), c.expected) << c.what;
}

TEST_F(AppStateTest, TheFlagFollowsStatusChangesOnTheMainExecutorAndNotifiesOnlyOnChange) {
    // Forces the flag to false before subscribing, so the later change to true is seen.
    flagFor(nullptr);
    std::vector<bool> seen;
    auto subscription = AppState::shared().observeAllPermissionsGranted([&](bool granted) { seen.push_back(granted); });

    auto& manager = UserDefaultsManager::shared();
    // Three grants and three not-installed cover all six supported browsers in this test's store.
    for (const auto& browser : {"com.brave.browser", "org.chromium.chromium", "com.google.chrome"})
        manager.setAssistiveAccess(Status::granted, TargetContext(browser, browser));
    for (const auto& browser : {"com.microsoft.edgemac", "com.apple.safari", "com.vivaldi.vivaldi"})
        manager.setAssistiveAccess(Status::appNotInstalled, TargetContext(browser, browser));
    // Nothing changes until the main executor runs the posted recomputes.
    EXPECT_FALSE(AppState::shared().allPermissionsGranted());
    // One posted recompute per status change.
    EXPECT_EQ(main->drain(), 6u);
    EXPECT_TRUE(AppState::shared().allPermissionsGranted());
    // Six recomputes, but only the first one flips the flag, so a single notification.
    EXPECT_EQ(seen, std::vector<bool>{true});

    // A change that leaves the flag as it was tells nobody.
    manager.setAssistiveAccess(Status::appNotInstalled, TargetContext("com.google.chrome", "Google Chrome"));
    main->drain();
    EXPECT_EQ(seen, std::vector<bool>{true});

    // Every status back to unknown flips the flag to false on the first of the queued recomputes.
    manager.resetBrowserStates();
    main->drain();
    EXPECT_FALSE(AppState::shared().allPermissionsGranted());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // After cancelling, the flag still changes but the observer hears nothing more.
    subscription.cancel();
    for (const auto& id : {"com.brave.browser", "org.chromium.chromium", "com.google.chrome", "com.microsoft.edgemac",
                           "com.apple.safari", "com.vivaldi.vivaldi"})
        manager.setAssistiveAccess(Status::granted, TargetContext(id, id));
    main->drain();
    EXPECT_TRUE(AppState::shared().allPermissionsGranted());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(AppStateTest, SelectingATabNotifiesOnlyWhenItChanges) {
    auto& state = AppState::shared();
    // Brings the shared tab to home first, so the repeated home call below is a change to nobody.
    state.setSelectedTab(RootViewTab::home);
    std::vector<RootViewTab> seen;
    auto subscription = state.observeSelectedTab([&](RootViewTab tab) { seen.push_back(tab); });

    state.setSelectedTab(RootViewTab::home);
    state.setSelectedTab(RootViewTab::about);
    state.setSelectedTab(RootViewTab::about);
    state.setSelectedTab(RootViewTab::docsLinks);
    // The repeated home and about calls notify nobody.
    EXPECT_EQ(seen, (std::vector<RootViewTab>{RootViewTab::about, RootViewTab::docsLinks}));
    EXPECT_EQ(state.selectedTab(), RootViewTab::docsLinks);

    // From another thread the write waits for the main executor.
    std::thread writer([&] { state.setSelectedTab(RootViewTab::home); });
    while (main->pendingCount() == 0 && state.selectedTab() != RootViewTab::home) std::this_thread::yield();
    main->drain();
    // Returns once the writer's wait has ended.
    writer.join();
    EXPECT_EQ(state.selectedTab(), RootViewTab::home);
    EXPECT_EQ(seen.back(), RootViewTab::home);
    state.setSelectedTab(RootViewTab::home);
}

TEST(RootViewTab, RawValuesAreTheCaseNamesInTabBarOrder) {
    // Also checks that each name converts back to its own tab.
    std::vector<std::string_view> names;
    for (const auto tab : allRootViewTabs) {
        names.push_back(rawValue(tab));
        EXPECT_EQ(rootViewTab(rawValue(tab)), tab);
    }
    EXPECT_EQ(names, (std::vector<std::string_view>{"home", "docsLinks", "about"}));
    EXPECT_EQ(rootViewTab("Home"), std::nullopt);
}
