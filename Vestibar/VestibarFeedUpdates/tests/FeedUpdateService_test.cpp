/*
 * Unit tests of FeedUpdateService without a real updater. A FakeFeedUpdaterDriver records which
 * kind of check the service asks for, and the fixture calls the updater's delegate callbacks by
 * hand in the order a cycle delivers them. Events reach an EventLog through the main
 * QueueExecutor, so every read drains that queue first. The tests cover when checks are dropped,
 * when a user-initiated find opens the window, how scheduled finds are remembered and announced
 * once, how failures and up-to-date results are published, how listeners come and go, and how
 * FeedUserDriverDelegate routes a found update.
 */
#include "VestibarFeedUpdates/FeedUpdateService.h"

#include "support/EventLog.h"
#include "support/FakeFeedUpdaterDriver.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;
using navorel::testing::describe;
using navorel::testing::EventLog;
using navorel::testing::FakeFeedUpdaterDriver;
using Strings = std::vector<std::string>;

namespace {

// Version and display version match, and the download URL contains the version, so release ids
// read version|download URL. A title is set only when one is given, which lets tests tell apart
// items with equal versions.
FeedItem item(std::string version, std::string title = {}) {
    FeedItem item;
    item.versionString = version;
    item.displayVersionString = version;
    item.fileURL = "https://fernquill.com/download/Navorel-" + version + ".tar.gz";
    if (!title.empty()) item.title = title;
    return item;
}

FeedItem critical(std::string version) {
    auto made = item(std::move(version));
    made.isCriticalUpdate = true;
    return made;
}

FeedItem informationOnly(std::string version) {
    auto made = item(std::move(version));
    made.isInformationOnlyUpdate = true;
    return made;
}

class FeedUpdateServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeFeedUpdaterDriver> driver = std::make_shared<FakeFeedUpdaterDriver>();
    // Fixed time read by the service through the lambda; up-to-date results carry it as their
    // time.
    VestibarDate clock = VestibarDate{} + 1000h;
    std::shared_ptr<FeedUpdateService> service =
        FeedUpdateService::create("1.5", [this] { return clock; }, driver, main);
    EventLog log{*service, main};
    // The callbacks ignore the updater they come from.
    StandardUpdaterController controller{UpdaterSettings{}, {}, {}};
    Updater& updater = controller.updater();

    // Drains the queue first so that posted events are in the log.
    Strings events() {
        main->drain();
        return log.entries();
    }

    // The updater's side of one check: the feed loaded, found or not found,
    // the end of the cycle.
    void playCycle(const std::vector<FeedItem>& items, std::optional<UpdaterError> error = std::nullopt) {
        // Callback order of one cycle: the feed loaded, the best valid update asked for, then
        // found (only for a non-empty answer) or not found with noUpdateFound, then the end of the
        // cycle with the optional error.
        const Feed feed{items};
        service->didFinishLoading(updater, feed);
        const auto best = service->bestValidUpdate(feed, updater);
        if (best && !best->isEmpty()) service->didFindValidUpdate(updater, *best);
        else service->didNotFindUpdate(updater, UpdaterError{UpdaterError::Kind::noUpdateFound, {}});
        // The end is reported as a background check whatever origin started the cycle.
        service->didFinishUpdateCycle(updater, UpdateCheck::updatesInBackground, error);
    }

    void check(UpdateCheckOrigin origin, const std::vector<FeedItem>& items) {
        service->checkForUpdates(origin);
        playCycle(items);
    }
};

// End error for a failing cycle; its message text is never asserted.
const UpdaterError serverError{UpdaterError::Kind::httpStatus, "HTTP 500"};

} // namespace

// A check while another runs is dropped: the driver sees only the first background call and the
// active origin stays scheduled. During a session a scheduled check does nothing, while a
// user-initiated one asks the driver for an interactive check and logs no event. In every case
// availability is unchanged.
TEST_F(FeedUpdateServiceTest, ChecksAreDroppedWhileOneRunsAndDuringASession) {
    struct Case {
        const char* name;
        std::function<void(FeedUpdateService&)> before;
        UpdateCheckOrigin origin;
        Strings driverCalls;
        Strings events;
        UpdateCheckOrigin activeOrigin;
    };
    const Case cases[] = {
        {"a check while one runs", [](FeedUpdateService& s) { s.checkForUpdates(UpdateCheckOrigin::scheduled); },
         UpdateCheckOrigin::userInitiated, {"background"}, {"checking(scheduled)"}, UpdateCheckOrigin::scheduled},
        {"scheduled during a session", [](FeedUpdateService& s) { s.beginUpdateSession(); }, UpdateCheckOrigin::scheduled,
         {}, {}, UpdateCheckOrigin::scheduled},
        {"user-initiated during a session", [](FeedUpdateService& s) { s.beginUpdateSession(); },
         UpdateCheckOrigin::userInitiated, {"interactive"}, {}, UpdateCheckOrigin::scheduled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh driver, service and per-case EventLog, so calls and events start empty for each
        // case.
        driver = std::make_shared<FakeFeedUpdaterDriver>();
        service = FeedUpdateService::create("1.5", [this] { return clock; }, driver, main);
        EventLog caseLog(*service, main);
        c.before(*service);
        const auto availabilityBefore = service->availability();
        service->checkForUpdates(c.origin);
        main->drain();
        EXPECT_EQ(driver->calls, c.driverCalls);
        EXPECT_EQ(caseLog.entries(), c.events);
        EXPECT_EQ(service->activeOrigin(), c.activeOrigin);
        EXPECT_EQ(service->availability(), availabilityBefore);
    }
}

// A user-initiated find first asks only for an information check. The interactive check follows
// when the cycle ends, even if that end carries an error after the result, but not if a session
// opened in between. In every case the pending presentation is used up and a session is active.
TEST_F(FeedUpdateServiceTest, AUserInitiatedFindOpensTheUpdateWindowOnlyOnceTheCycleHasEnded) {
    struct Case {
        const char* name;
        std::optional<UpdaterError> endError;
        bool sessionOpenedMeanwhile;
        Strings driverCalls;
    };
    const Case cases[] = {
        {"clean end", std::nullopt, false, {"information", "interactive"}},
        {"end with an error after the result", serverError, false, {"information", "interactive"}},
        {"session opened meanwhile", std::nullopt, true, {"information"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        driver = std::make_shared<FakeFeedUpdaterDriver>();
        service = FeedUpdateService::create("1.5", [this] { return clock; }, driver, main);
        EventLog caseLog(*service, main);
        service->checkForUpdates(UpdateCheckOrigin::userInitiated);
        const Feed feed{{item("2.0")}};
        const auto best = service->bestValidUpdate(feed, updater);
        ASSERT_TRUE(best && !best->isEmpty());
        service->didFindValidUpdate(updater, *best);
        EXPECT_TRUE(service->pendingUserPresentation());
        // At find time the driver has seen only the information check.
        EXPECT_EQ(driver->calls, Strings{"information"});
        if (c.sessionOpenedMeanwhile) service->beginUpdateSession();
        service->didFinishUpdateCycle(updater, UpdateCheck::updateInformation, c.endError);
        main->drain();
        EXPECT_EQ(driver->calls, c.driverCalls);
        EXPECT_EQ(caseLog.entries(), (Strings{"checking(userInitiated)", "installable(2.0)"}));
        EXPECT_TRUE(service->isUpdateSessionActive());
        EXPECT_FALSE(service->isDiscoveryActive());
        EXPECT_FALSE(service->pendingUserPresentation());
        EXPECT_EQ(describe(service->availability()), "installable(2.0)");
    }
}

// Four scheduled checks: the first 2.0 is announced as found and the repeat is not. The up-to-date
// 1.0 result forgets it, so 2.0 afterwards is announced again. Each check reaches the driver as
// one background call.
TEST_F(FeedUpdateServiceTest, AScheduledReleaseIsAnnouncedOnceUntilAnUpToDateResultForgetsIt) {
    check(UpdateCheckOrigin::scheduled, {item("2.0")});
    check(UpdateCheckOrigin::scheduled, {item("2.0")});
    check(UpdateCheckOrigin::scheduled, {item("1.0")});
    EXPECT_FALSE(service->lastScheduledAvailability());
    check(UpdateCheckOrigin::scheduled, {item("2.0")});
    EXPECT_EQ(events(), (Strings{"checking(scheduled)", "installable(2.0)", "found(2.0)",  //
                                 "checking(scheduled)", "installable(2.0)",                //
                                 "checking(scheduled)", "upToDate",                        //
                                 "checking(scheduled)", "installable(2.0)", "found(2.0)"}));
    EXPECT_EQ(driver->calls, Strings(4, "background"));
    EXPECT_FALSE(service->isUpdateSessionActive());
}

// Critical and information-only finds log installable and are remembered as the last scheduled
// availability, but no found event is logged for them.
TEST_F(FeedUpdateServiceTest, CriticalAndInformationOnlyReleasesAreRememberedButLeftToTheUpdater) {
    for (const auto& found : {critical("2.0"), informationOnly("2.0")}) {
        log.clear();
        check(UpdateCheckOrigin::scheduled, {found});
        EXPECT_EQ(events(), (Strings{"checking(scheduled)", "installable(2.0)"}));
        ASSERT_TRUE(service->lastScheduledAvailability());
        EXPECT_EQ(describe(*service->lastScheduledAvailability()), "installable(2.0)");
    }
}

// With nothing staged, handleNoUpdateFound publishes upToDate at the fixture clock. The failing
// finishUpdateCycle that follows logs no failed event, and the driver is never called.
TEST_F(FeedUpdateServiceTest, NoUpdateWithNothingStagedPublishesUpToDateAtTheClocksTime) {
    // No check of the service runs: the scheduled origin before the first.
    service->handleNoUpdateFound();
    EXPECT_EQ(service->availability(), UpdateAvailability::upToDate(clock));
    service->finishUpdateCycle(serverError);
    EXPECT_EQ(events(), Strings{"upToDate"}); // no failure: no check of the service was running
    EXPECT_EQ(driver->calls, Strings{});
}

// The first cycle ends in an error with no result, giving failed(unavailable). In the second, an
// up-to-date result arrives before the error, and the error leaves that result in place.
TEST_F(FeedUpdateServiceTest, AFailureCountsOnlyBeforeAResult) {
    service->checkForUpdates(UpdateCheckOrigin::scheduled);
    service->finishUpdateCycle(serverError);
    EXPECT_EQ(service->availability(), UpdateAvailability::failed(UpdateCheckFailure::unavailable));

    service->checkForUpdates(UpdateCheckOrigin::userInitiated);
    playCycle({item("1.0")}, serverError);
    EXPECT_EQ(service->availability(), UpdateAvailability::upToDate(clock));
    EXPECT_EQ(events(), (Strings{"checking(scheduled)", "failed", "checking(userInitiated)", "upToDate"}));
    EXPECT_FALSE(service->isDiscoveryActive());
}

// The listener count covers the fixture log, late and the dropped stream: 3, then 2 once the
// stream is gone. late is created after the check began, so it misses checking(scheduled).
TEST_F(FeedUpdateServiceTest, EveryStreamGetsOnlyWhatFollowsItsCreationAndLeavesWhenDropped) {
    service->checkForUpdates(UpdateCheckOrigin::scheduled);
    EventLog late(*service, main);
    {
        auto dropped = service->events();
        EXPECT_EQ(service->listenerCount(), 3u);
    }
    // Draining before the count lets any queued work from the dropped stream run.
    main->drain();
    EXPECT_EQ(service->listenerCount(), 2u);
    playCycle({item("1.0")});
    main->drain();
    EXPECT_EQ(log.entries(), (Strings{"checking(scheduled)", "upToDate"}));
    EXPECT_EQ(late.entries(), Strings{"upToDate"});
}

// Each start call is forwarded to the driver, repeats included, and publishes no event.
TEST_F(FeedUpdateServiceTest, StartReachesTheUpdaterEveryTime) {
    service->start();
    service->start();
    EXPECT_EQ(driver->calls, (Strings{"start", "start"}));
    EXPECT_EQ(events(), Strings{});
}

TEST_F(FeedUpdateServiceTest, AScheduledUpdateLeftToTheApplicationOpensTheSessionAndIsAnnouncedOnce) {
    const FeedReleaseMapper mapper;
    check(UpdateCheckOrigin::scheduled, {item("2.0")});
    service->handleScheduledUpdate(mapper.map(item("2.0")));
    EXPECT_TRUE(service->isUpdateSessionActive());
    service->handleScheduledUpdate(mapper.map(item("3.0")));
    service->receiveAttention(mapper.map(item("3.0")).id);
    service->finishUpdateSession();
    EXPECT_FALSE(service->isUpdateSessionActive());
    EXPECT_EQ(events(), (Strings{"checking(scheduled)", "installable(2.0)", "found(2.0)", "found(3.0)",
                                 "attention(3.0|https://fernquill.com/download/Navorel-3.0.tar.gz)", "sessionFinished"}));
}

// Among items with equal ids the first one is answered. When every item is no newer than 1.5,
// carries a channel or is incompatible, the answer is the empty item rather than no answer.
TEST_F(FeedUpdateServiceTest, TheAnswerToBestValidUpdateIsTheChosenItemOrTheEmptyItem) {
    auto withChannel = item("3.0");
    withChannel.channel = "beta";
    auto tooNewSystem = item("4.0");
    tooNewSystem.maximumOperatingSystemVersionIsOK = false;
    struct Case {
        const char* name;
        std::vector<FeedItem> items;
        std::optional<std::string> answeredTitle; // none: the empty item
    };
    const Case cases[] = {
        {"equal identities: the first item", {item("1.0"), item("2.0", "first"), item("2.0", "second")}, "first"},
        {"everything older", {item("1.0"), item("1.5")}, std::nullopt},
        {"a channel is never offered", {withChannel}, std::nullopt},
        {"incompatible is never offered", {tooNewSystem, item("2.0", "compatible")}, "compatible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = service->bestValidUpdate(Feed{c.items}, updater);
        // An answer is always present; finding nothing is expressed by an empty item.
        ASSERT_TRUE(answer);
        if (c.answeredTitle) {
            EXPECT_EQ(answer->title, c.answeredTitle);
        } else {
            EXPECT_TRUE(answer->isEmpty());
        }
    }
    // A staged up-to-date result goes out with the following no-update callback.
    service->bestValidUpdate(Feed{{item("1.0")}}, updater);
    service->didNotFindUpdate(updater, UpdaterError{UpdaterError::Kind::noUpdateFound, {}});
    EXPECT_EQ(events(), Strings{"upToDate"});
}

// Each of the four callbacks records which one fired. The updater is asked to show a scheduled
// update only when it is critical or information-only. If it will not show a scheduled update, the
// release goes to handleScheduledUpdate; if it shows one, a session begins. A user-initiated
// update it does not show calls nothing.
TEST(FeedUserDriverDelegate, ScheduledUpdatesAreLeftToTheApplicationUnlessCriticalOrInformationOnly) {
    struct Case {
        const char* name;
        bool critical;
        bool informationOnly;
        bool frameworkShows;
        bool userInitiated;
        std::string effect;
    };
    const Case cases[] = {
        {"plain, scheduled", false, false, false, false, "handleScheduledUpdate 2.0"},
        {"critical, scheduled", true, false, true, false, "beginSession"},
        {"information-only, scheduled", false, true, true, false, "beginSession"},
        {"shown for a user-initiated check", false, false, true, true, "beginSession"},
        {"left to the application, user-initiated", false, false, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string effect;
        FeedUserDriverDelegate delegate([&](const UpdateRelease& r) { effect = "handleScheduledUpdate " + r.version; },
                                        [&](const UpdateRelease::ID& id) { effect = "attention " + id.rawValue; },
                                        [&] { effect = "finishSession"; }, [&] { effect = "beginSession"; });
        auto found = item("2.0");
        found.isCriticalUpdate = c.critical;
        found.isInformationOnlyUpdate = c.informationOnly;
        // Gentle scheduled reminders are reported as supported in every case.
        EXPECT_TRUE(delegate.supportsGentleScheduledUpdateReminders());
        EXPECT_EQ(delegate.standardUserDriverShouldHandleShowingScheduledUpdate(found, true), c.critical || c.informationOnly);
        delegate.standardUserDriverWillHandleShowingUpdate(c.frameworkShows, found, UserDriverState{c.userInitiated});
        EXPECT_EQ(effect, c.effect);
    }
}
