/*
 * Tests the visible presentation policy on a hidden launch run by a queue executor, the dock icon
 * against a fake presence, and the live presence against a real Qt window.
 */
#include "DesktopUI/ApplicationPresence.h"
#include "DesktopUI/DockIcon.h"
#include "DesktopUI/VisiblePresentationPolicy.h"

#include "Concurrency/QueueExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "QtTestSupport/QtTestApplication.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

// A hidden launch on virtual time whose steps land in one journal, so the
// order of the policy's three steps shows.
struct HiddenLaunch {
    // Serves as the shutdown's main executor, so its scheduled work runs only as the test calls
    // advance.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::vector<std::string> journal;
    int terminations = 0;
    // The launch always counts as hidden; terminations counts each time the shutdown would end the
    // application, and its log lines join the journal.
    std::shared_ptr<DelayedShutdown> shutdown = DelayedShutdown::make({
        .isAppHidden = [] { return true; },
        .terminateApplication = [this] { ++terminations; },
        .mainExecutor = main,
        .log = [this](std::string_view line, std::source_location) { journal.emplace_back(line); },
    });
    VisiblePresentationPolicy policy{shutdown, [this] { journal.emplace_back("dock icon"); },
                                     [this] { journal.emplace_back("activate"); }};
};

} // namespace

TEST(VisiblePresentationPolicy, ShowsTheIconCallsOffTheShutdownThenActivates) {
    HiddenLaunch launch;
    // Activates the shutdown and advances 60, then clears the journal so only the policy's steps
    // are compared.
    launch.shutdown->activate({});
    launch.main->advance(60);
    launch.journal.clear();

    launch.policy.prepareForVisiblePresentation();
    EXPECT_EQ(launch.journal,
              (std::vector<std::string>{"dock icon", "Deactivated scheduled automatic app shutdown", "activate"}));

    // Advancing 500 more after the deactivation must not end the application.
    launch.main->advance(500);
    EXPECT_EQ(launch.terminations, 0);

    // A second call writes the deactivation line again even though the shutdown was already called
    // off.
    launch.policy.prepareForVisiblePresentation();
    EXPECT_EQ(std::count(launch.journal.begin(), launch.journal.end(),
                         std::string("Deactivated scheduled automatic app shutdown")),
              2);
}

TEST(DockIcon, FollowsTheActivationPolicyAndLeavesARegularOneAlone) {
    auto presence = std::make_shared<FakeApplicationPresence>();
    DependencyOverride<ApplicationPresenceKey> scoped{presence};

    EXPECT_FALSE(DockIcon::isEnabled());
    DockIcon::show();
    EXPECT_TRUE(DockIcon::isEnabled());
    // The first show changes the policy once; the second sees regular and leaves it alone.
    EXPECT_EQ(presence->policyChanges, 1);
    DockIcon::show();
    EXPECT_EQ(presence->policyChanges, 1);
    DockIcon::hide();
    EXPECT_FALSE(DockIcon::isEnabled());
    EXPECT_EQ(presence->policy, ActivationPolicy::accessory);
}

TEST(LiveApplicationPresence, AnAccessoryApplicationShowsNoWindows) {
    PrivateRuntimeFolder runtime;
    ensureQtApplication();
    LiveApplicationPresence presence;
    presence.setActivationPolicy(ActivationPolicy::regular);
    QWidget window;
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));
    presence.activate();

    // The window hides at once on the switch, with no event processing in between.
    presence.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(presence.activationPolicy(), ActivationPolicy::accessory);
}
