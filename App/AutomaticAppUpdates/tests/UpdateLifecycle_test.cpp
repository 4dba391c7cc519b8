/*
 * Tests the update lifecycle in three parts. A hidden launch discovers once per local calendar day
 * and records the day only for a requested discovery. A launch's shutdown hold is carried into the
 * discovery and then released. The presentation router shows one alert per accepted user check
 * while the hold count follows each event. Harness wires a real coordinator and delayed shutdown
 * to fake defaults, a settable clock and a counting discovery runner.
 */
#include "AutomaticAppUpdates/UpdateCommandClient.h"
#include "AutomaticAppUpdates/UpdateLifecycleCoordinator.h"
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"

#include "Concurrency/QueueExecutor.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

using namespace std::chrono;

// A fixed offset five hours behind UTC makes day boundaries independent of the test machine's
// zone.
const auto calendar = VestibarCalendar::fixed(hours(-5));
const VestibarDate morning = sys_days(year(2026) / 3 / 10) + hours(14); // 09:00 local

struct Harness {
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    // The app counts as hidden and termination does nothing, so holds can be counted without the
    // process quitting.
    std::shared_ptr<DelayedShutdown> shutdown = DelayedShutdown::make({
        .isAppHidden = [] { return true; },
        .terminateApplication = [] {},
        .mainExecutor = main,
        .log = [](std::string_view, std::source_location) {},
    });
    VestibarDate now = morning;
    int discoveries = 0;
    // Set before each launch to make the fake runner report a request or a refusal.
    bool discoveryRequested = true;
    UpdateLifecycleCoordinator coordinator{shutdown, UpdateDiscoverySchedule{defaults, [this] { return now; }, calendar},
                                           [this](std::function<void(bool)> done) {
                                               ++discoveries;
                                               done(discoveryRequested);
                                           }};

    // Follows the launch order of UpdateLaunchSteps: prepare only when hidden, then handleLaunch.
    // The fake runner completes at once, so the completion runs before the checks below.
    void launch(bool hidden) {
        if (hidden) coordinator.prepareScheduledDiscoveryIfNeeded();
        bool finished = false;
        coordinator.handleLaunch(hidden, [&] { finished = true; });
        EXPECT_TRUE(finished);
        EXPECT_EQ(shutdown->activeHoldCount(), 0) << "the launch's hold is released";
    }
};

// From 09:00 local, +14 hours is 23:00 the same day and +15 hours is midnight of the next, so the
// second launch skips and the third discovers and stores its time.
TEST(UpdateLifecycleCoordinator, AHiddenLaunchDiscoversOncePerCalendarDay) {
    struct Launch {
        VestibarDate at;
        bool hidden;
        bool requested;
        int discoveriesAfter;
        std::optional<VestibarDate> storedAfter;
    };
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        std::vector<Launch> launches;
    } cases[] = {
        {"first hidden launch, then the same day, then the next local day", std::nullopt,
         {{morning, true, true, 1, morning},
          {morning + hours(14), true, true, 1, morning},
          {morning + hours(15), true, true, 2, morning + hours(15)}}},
        {"a stored value that is not a date counts as none", nlohmann::json("yesterday"), {{morning, true, true, 1, morning}}},
        {"a visible launch never discovers nor writes", std::nullopt, {{morning, false, true, 0, std::nullopt}}},
        {"a discovery that was not requested records nothing", std::nullopt,
         {{morning, true, false, 1, std::nullopt}, {morning, true, true, 2, morning}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness;
        // The stored value is written raw, so a value that is not a date can be tested.
        if (c.stored) harness.defaults->set(UpdateDiscoverySchedule::lastDiscoveryKey, *c.stored);
        for (const auto& launch : c.launches) {
            harness.now = launch.at;
            harness.discoveryRequested = launch.requested;
            harness.launch(launch.hidden);
            EXPECT_EQ(harness.discoveries, launch.discoveriesAfter);
            // After a refused request nothing is stored, so a second launch at the same moment
            // discovers again.
            EXPECT_EQ(harness.defaults->date(UpdateDiscoverySchedule::lastDiscoveryKey), launch.storedAfter);
        }
    }
}

TEST(UpdateLifecycleCoordinator, TheHoldTakenWhileLaunchingLastsUntilTheDiscoveryIsRequested) {
    Harness harness;
    int holdsDuringDiscovery = -1;
    UpdateLifecycleCoordinator coordinator{harness.shutdown,
                                           UpdateDiscoverySchedule{harness.defaults, [&] { return harness.now; }, calendar},
                                           [&](std::function<void(bool)> done) {
                                               // Read inside the runner, before done releases the
                                               // hold.
                                               holdsDuringDiscovery = harness.shutdown->activeHoldCount();
                                               done(true);
                                           }};
    // Two prepares must still take only one hold.
    coordinator.prepareScheduledDiscoveryIfNeeded();
    coordinator.prepareScheduledDiscoveryIfNeeded();
    EXPECT_EQ(harness.shutdown->activeHoldCount(), 1);
    coordinator.handleLaunch(true, {});
    EXPECT_EQ(holdsDuringDiscovery, 1) << "the prepared hold is carried on, not doubled";
    EXPECT_EQ(harness.shutdown->activeHoldCount(), 0);
    EXPECT_FALSE(coordinator.hasPreparedScheduledDiscovery());
}

UpdateServiceEvent checking(UpdateCheckOrigin origin) {
    return UpdateServiceEvent::availabilityChanged(UpdateAvailability::checking(origin));
}
// Wraps an availability in an availability-changed event.
const auto result = UpdateServiceEvent::availabilityChanged;

const auto user = UpdateCheckOrigin::userInitiated;
const auto scheduled = UpdateCheckOrigin::scheduled;

UpdateRelease release() {
    UpdateRelease r;
    r.id = {"r"};
    r.version = "2.0";
    return r;
}

// A step is either the user's "Check for Updates…" (no event) or one event.
struct Step {
    std::optional<UpdateServiceEvent> event;
    // The delayed shutdown's active hold count expected right after the step.
    int holdsAfter;
};

TEST(UpdatePresentationRouter, ShowsOneResultAlertPerAcceptedUserCheckAndHoldsTheShutdownMeanwhile) {
    struct Case {
        const char* name;
        bool checkAccepted;
        std::vector<Step> steps;
        std::vector<UpdatePresentationResult> presented;
    } cases[] = {
        {"up to date", true, {{std::nullopt, 1}, {checking(user), 2}, {result(UpdateAvailability::upToDate(morning)), 0}},
         {UpdatePresentationResult::upToDate}},
        {"failure", true,
         {{std::nullopt, 1}, {checking(user), 2}, {result(UpdateAvailability::failed(UpdateCheckFailure::unavailable)), 0}},
         {UpdatePresentationResult::unavailable}},
        {"a found release shows no alert and holds until the session ends", true,
         {{std::nullopt, 1}, {checking(user), 2}, {result(UpdateAvailability::installable(release())), 1},
          {UpdateServiceEvent::attentionReceived(release().id), 1}, {UpdateServiceEvent::sessionFinished(), 0},
          {result(UpdateAvailability::upToDate(morning)), 0}},
         {}},
        {"a refused check releases its hold at once", false, {{std::nullopt, 0}}, {}},
        {"a scheduled check in between cancels the alert", true,
         {{std::nullopt, 1}, {checking(scheduled), 2}, {result(UpdateAvailability::upToDate(morning)), 1}}, {}},
        {"no alert without the service's checking event", true,
         {{std::nullopt, 1}, {result(UpdateAvailability::upToDate(morning)), 1}}, {}},
        {"repeated checking and attention take one hold each", true,
         {{checking(scheduled), 1}, {checking(scheduled), 1}, {UpdateServiceEvent::attentionReceived(release().id), 2},
          {UpdateServiceEvent::attentionReceived(release().id), 2}, {UpdateServiceEvent::sessionFinished(), 0}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness;
        std::vector<UpdatePresentationResult> presented;
        int prepared = 0, requested = 0;
        UpdatePresentationRouter router({
            .prepareForVisiblePresentation = [&] { ++prepared; },
            .lifecycleCoordinator = &harness.coordinator,
            .checkForUpdates = [&] { return ++requested, c.checkAccepted; },
            .presentResult = [&](UpdatePresentationResult r) { presented.push_back(r); },
        });
        // Up-to-date case: the user check takes the session hold (1), checking adds the discovery
        // hold (2), and the result releases both (0) and presents one alert.
        for (const auto& step : c.steps) {
            // A step without an event is the user's check command.
            step.event ? router.handle(*step.event) : router.checkForUpdatesByUser();
            EXPECT_EQ(harness.shutdown->activeHoldCount(), step.holdsAfter);
        }
        EXPECT_EQ(presented, c.presented);
        // Each request follows exactly one preparation for visible presentation.
        EXPECT_EQ(prepared, requested);
    }
}

TEST(UpdatePresentationRouter, ACheckDuringAnOpenSessionTakesNoSecondHold) {
    Harness harness;
    int requested = 0;
    UpdatePresentationRouter router({[] {}, &harness.coordinator, [&] { return ++requested, true; }, [](auto) {}});
    // Attention opens the session hold first, so the user's check only makes the request.
    router.handle(UpdateServiceEvent::attentionReceived(release().id));
    router.checkForUpdatesByUser();
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(harness.shutdown->activeHoldCount(), 1);
    EXPECT_TRUE(router.hasAcceptedUserCheck());
}

TEST(UpdatePresentationRouter, TheTestCommandClientTakesAndReleasesAHold) {
    Harness harness;
    int prepared = 0;
    UpdatePresentationRouter router({[&] { ++prepared; }, &harness.coordinator,
                                     [] { return UpdateCommandClientKey::testValue().checkForUpdates(); }, [](auto) {}});
    router.checkForUpdatesByUser();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(harness.shutdown->activeHoldCount(), 0);
    EXPECT_FALSE(harness.coordinator.isVisibleUpdateSessionActive());
    EXPECT_FALSE(router.hasAcceptedUserCheck());
}

} // namespace
} // namespace navorel
