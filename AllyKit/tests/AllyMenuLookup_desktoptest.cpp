#include "Accessibility/LiveAccessibility.h"
#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/AllyMenuItem.h"
#include "Dependencies/DependencyValues.h"
#include "support/FixtureMenuCases.h"
#include "support/InterruptingAccessibility.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <future>
#include <sstream>

using namespace navorel;

namespace {

// Each test runs in a process of its own (as CTest runs them): the process's
// connection to the accessibility bus is made once, to the first desktop.
class LiveMenus : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(&why);
        if (!desktop) FAIL() << why;
        live = std::make_shared<LiveAccessibility>();
        override_ = std::make_unique<DependencyOverride<AccessibilityKey>>(live);
        recordFile = (desktop->folder() / "activated").string();
    }

    // Starts the fixture and waits until its menu bar (or, without one, its
    // window) can be seen.
    void startFixture(std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {GetParam(), "--record", recordFile});
        const bool withMenuBar = std::ranges::find(arguments, "--no-menu-bar") == arguments.end();
        fixture = ChildProcess::start(arguments, desktop->environment());
        ASSERT_TRUE(fixture);
        application = std::make_shared<FakeRunningApplication>("org.navorel.menufixture", "Menu Fixture");
        application->setProcessIdentifier(fixture->pid());
        ASSERT_TRUE(navorel::testing::eventually([&] {
            auto app = AllyApp::make(application);
            if (withMenuBar) return app->menuBar().has_value();
            return !childrenOf(app->element()).empty();
        }, navorel::testing::fixtureStartLimit)) << "the fixture never showed up";
    }

    std::string recorded() const {
        std::ifstream in(recordFile);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::unique_ptr<AccessibilityDesktop> desktop;
    std::shared_ptr<Accessibility> live;
    std::unique_ptr<DependencyOverride<AccessibilityKey>> override_;
    std::string recordFile;
    std::unique_ptr<ChildProcess> fixture;
    std::shared_ptr<FakeRunningApplication> application;
};

TEST_P(LiveMenus, FindTheSameItemsAsTheInMemoryTree) {
    startFixture();
    for (const auto& lookup : fixtureLookups()) EXPECT_EQ(run(lookup, application), lookup.expected) << describe(lookup);
}

TEST_P(LiveMenus, LookupsOnSeveralThreadsAtOnce) {
    startFixture();
    // Actions run on a pool of threads; the accessibility connection is one.
    std::vector<std::future<std::vector<std::string>>> runs;
    for (int thread = 0; thread < 3; ++thread) {
        runs.push_back(std::async(std::launch::async, [&] {
            std::vector<std::string> outcomes;
            for (const auto& lookup : fixtureLookups()) outcomes.push_back(run(lookup, application));
            return outcomes;
        }));
    }
    std::vector<std::string> expected;
    for (const auto& lookup : fixtureLookups()) expected.push_back(lookup.expected);
    for (auto& outcome : runs) EXPECT_EQ(outcome.get(), expected);
}

TEST_P(LiveMenus, PressingAnItemOfAClosedSubmenuActivatesIt) {
    startFixture();
    auto item = AllyMenuItem::fromPath(application, "File > Recent > More > Deep Item", false);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isSubMenu());
    item->click();
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "File > Recent > More > Deep Item\n"; })) << recorded();
}

TEST_P(LiveMenus, EnabledFollowsTheItem) {
    startFixture();
    auto disabled = AllyMenuItem::fromTitle(application, "Disabled Item", false, StringMatcher::exact);
    auto save = AllyMenuItem::fromPathSegments(application, {"File", "Save"}, false);
    ASSERT_TRUE(disabled && save);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    auto recent = AllyMenuItem::fromPath(application, "File > Recent", false);
    ASSERT_TRUE(recent);
    EXPECT_TRUE(recent->isSubMenu());
    EXPECT_EQ(recent->pathSegments(), (std::vector<std::string>{"File", "Recent"}));
}

TEST_P(LiveMenus, AnApplicationWithoutAMenuBar) {
    startFixture({"--no-menu-bar"});
    EXPECT_EQ(outcome(AllyMenuItem::fromPath(application, "File > New", false)), "error: The app doesn't have a menu bar");
}

TEST_P(LiveMenus, AProcessThatIsNoApplication) {
    startFixture();
    auto stranger = std::make_shared<FakeRunningApplication>("org.navorel.stranger", "Stranger");
    stranger->setProcessIdentifier(static_cast<int>(::getpid()));
    EXPECT_EQ(outcome(AllyMenuItem::fromTitle(stranger, "New", false, StringMatcher::exact)),
              "error: The app doesn't have a menu bar");
}

TEST_P(LiveMenus, ThousandsOfItems) {
    startFixture({"--big", "2000"});
    EXPECT_EQ(outcome(AllyMenuItem::fromTitle(application, "Item 1999", false, StringMatcher::exact)), "Big > Item 1999");
    EXPECT_EQ(outcome(AllyMenuItem::fromPath(application, "Big > Item 1998", false)), "Big > Item 1998");
}

TEST_P(LiveMenus, AnApplicationQuittingMidWalkGivesAnError) {
    startFixture({"--big", "2000"});
    // The application is killed while the search is deep in its big menu.
    const int pid = fixture->pid();
    auto interrupting = std::make_shared<InterruptingAccessibility>(live, 500, [pid] {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    });
    DependencyOverride<AccessibilityKey> interrupted(interrupting);
    auto lookup = std::async(std::launch::async, [&] {
        return AllyMenuItem::fromTitle(application, "Nowhere", false, StringMatcher::contains);
    });
    ASSERT_EQ(lookup.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto result = lookup.get();
    EXPECT_GE(interrupting->calls(), 500);
    ASSERT_FALSE(result);
    // Said to have quit, not to lack the item.
    EXPECT_EQ(result.error(), AllyError::appQuit);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, LiveMenus, ::testing::Values(NAVOREL_QT_MENU_FIXTURE, NAVOREL_GTK_MENU_FIXTURE),
                         [](const auto& info) { return info.index == 0 ? std::string("Qt") : std::string("Gtk"); });

} // namespace
