/*
 * Drives the controller through its update-check and changelog paths with scripted doubles: a fake
 * update service, a store that can hold its answers, a legacy source, a queue executor and a fixed
 * clock and calendar. The fixture records diagnostics, events and every state change, so each test
 * can assert on the order of what the controller published. Start-up migrates a legacy checksum,
 * evaluates the changelog and starts the service. Tests hold store answers to show which of
 * several overlapping starts, evaluations and marks take effect.
 */
#include "Vestibar/VestibarController.h"

#include "support/ChangelogStoreDoubles.h"
#include "support/FakeUpdateService.h"
#include "support/Fixtures.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace navorel;
using namespace std::chrono_literals;
using navorel::testing::FakeUpdateService;
using navorel::testing::ScriptedChangelogStore;
using navorel::testing::ScriptedLegacySource;

namespace {

using navorel::testing::fixtures;
// Checksum the controller is expected to compute for the fixture changelog; tests compare the
// store's value against it after a first launch or a mark.
const std::string shippedChecksum = "2b8b685fec387f3f1acb4729dcbca9f085f85198a7fb4338be8a9f4f4d99799f";
// Summary the controller should publish for the fixture document, carrying the checksum above.
const ChangelogSummary shippedSummary{"2.4", "What's New", shippedChecksum};
using navorel::testing::diskFull;

// A minimal compatible release; fields not named keep their defaults.
UpdateRelease release24() {
    return UpdateRelease{.id = {"2.4|https://example.com/Navorel-2.4.zip"}, .version = "240", .displayVersion = "2.4", .isCompatible = true};
}

class VestibarControllerTest : public ::testing::Test {
protected:
    // Shared by the controller, the fake service and the event listener; tests call drain() to run
    // the work queued on it at the point they choose.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeUserDefaults> standardDefaults = std::make_shared<FakeUserDefaults>();
    // Installs standardDefaults for UserDefaultsKey for the fixture's lifetime; the controller
    // falls back to it as the legacy source when none is passed and a changelog is configured.
    DependencyOverride<UserDefaultsKey> defaultsOverride{standardDefaults};
    // Built on the same executor so that its broadcasts are delivered when the test drains the
    // queue.
    std::shared_ptr<FakeUpdateService> service = std::make_shared<FakeUpdateService>(main);
    std::shared_ptr<ScriptedChangelogStore> store = std::make_shared<ScriptedChangelogStore>();
    std::shared_ptr<ScriptedLegacySource> legacy = std::make_shared<ScriptedLegacySource>();
    // Access diagnostics in the order the controller reported them.
    std::vector<AccessDiagnosticEvent> diagnostics;
    // Library events in the order they were delivered.
    std::vector<VestibarEvent> events;
    // A copy of the state taken at each state-property notification, so a test can read the whole
    // timeline.
    std::vector<VestibarState> stateChanges;
    // Kept in the fixture so the state observer stays registered; one test cancels it before
    // releasing the controller.
    VestibarObservation observation;

    // Defaults to the shipped fixture document; one test passes a path to a broken file instead.
    // Every configuration has a full release notes URL and does not present on a restored launch
    // unless a test changes it.
    ChangelogConfiguration changelog(std::filesystem::path document = fixtures / "Changelog-Production.md") {
        return {document, "2.4", "What's New", "https://example.com/releases", false};
    }

    // Builds a controller with the fixture app, production track and mostly headless style; a
    // false flag passes null for that collaborator. The clock stays at 1000 hours past the default
    // date in a calendar with zero offset, so the dates in expected states are fixed.
    std::shared_ptr<VestibarController> make(std::optional<ChangelogConfiguration> changelogConfiguration,
                                             bool withService = true, bool withStore = true, bool withLegacy = true) {
        VestibarConfiguration configuration{AppIdentity{"Navorel", "com.fernquill.navorel", "2.4", "240"},
                                            DistributionTrack::production, ApplicationPresentationStyle::mostlyHeadless,
                                            std::move(changelogConfiguration)};
        auto controller = VestibarController::create(
            configuration, VestibarState::initial(), withService ? service : nullptr, withStore ? store : nullptr,
            withLegacy ? legacy : nullptr, AccessDiagnostics{[this](const AccessDiagnosticEvent& e) { diagnostics.push_back(e); }},
            VestibarTimeSource{[] { return VestibarDate{} + 1000h; }, VestibarCalendar::fixed(0s)}, main);
        // Listens on main, so events reach the list only when the queue is drained.
        controller->events().listen(main, [this](const VestibarEvent& e) {
            events.push_back(e);
            return true;
        });
        // The observer captures only a weak pointer so it does not keep the controller alive; the
        // release test depends on that.
        observation = controller->observe([this, weak = std::weak_ptr(controller)](VestibarController::Property property) {
            // Reads the state at notification time, so each entry is the state just after that
            // change.
            if (property == VestibarController::Property::state) stateChanges.push_back(weak.lock()->state());
        });
        return controller;
    }

    // Runs start-up to its end by draining once and checking the completion ran; tests whose store
    // defers call start directly instead, since held answers keep the completion from running.
    void start(VestibarController& controller, LaunchContext context) {
        bool started = false;
        controller.start(context, [&] { started = true; });
        main->drain();
        EXPECT_TRUE(started);
    }

    // Counts only changelog announcements and ignores update events.
    std::size_t changelogEvents() const {
        return std::count_if(events.begin(), events.end(),
                             [](const VestibarEvent& e) { return e.is<VestibarEvent::ChangelogBecameAvailable>(); });
    }
};

} // namespace

// Update checks

TEST_F(VestibarControllerTest, UserChecksEndInAReleaseNoReleaseOrAFailure) {
    struct Case {
        const char* name;
        UpdateAvailability outcome;
    };
    const Case cases[] = {
        {"finds a release", UpdateAvailability::installable(release24())},
        {"finds none", UpdateAvailability::upToDate(VestibarDate{} + 1000h)},
        {"fails", UpdateAvailability::failed(UpdateCheckFailure::unavailable)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case so that its recorded checks and availability start empty;
        // make() picks up the replaced pointer.
        service = std::make_shared<FakeUpdateService>(main);
        // Cleared so the timeline holds only this case's states.
        stateChanges.clear();
        auto controller = make(std::nullopt);
        start(*controller, LaunchContext::userInitiated);
        // Scripted after start-up so it affects only the explicit check.
        service->checkOutcome = c.outcome;
        controller->checkForUpdates();
        main->drain();

        EXPECT_EQ(service->checks, std::vector<UpdateCheckOrigin>{UpdateCheckOrigin::userInitiated});
        std::vector<UpdateAvailability> timeline;
        for (const auto& state : stateChanges) timeline.push_back(state.updates);
        // The start-up's evaluation publishes the changelog status first.
        ASSERT_EQ(timeline.size(), 3u);
        // The first state comes from start-up; the explicit check publishes checking with the
        // user-initiated origin, then the scripted outcome.
        EXPECT_EQ(timeline[1], UpdateAvailability::checking(UpdateCheckOrigin::userInitiated));
        EXPECT_EQ(timeline[2], c.outcome);
        EXPECT_EQ(controller->state().updates, c.outcome);
        EXPECT_TRUE(events.empty()); // availability travels in the state only
    }
}

TEST_F(VestibarControllerTest, ServiceMomentsBecomeLibraryEvents) {
    auto controller = make(std::nullopt);
    start(*controller, LaunchContext::backgroundAutomation);
    // Service moments other than availability changes are forwarded in order as library events and
    // leave availability at unknown.
    service->emit(UpdateServiceEvent::scheduledUpdateFound(release24()));
    service->emit(UpdateServiceEvent::attentionReceived(release24().id));
    service->emit(UpdateServiceEvent::sessionFinished());
    main->drain();
    EXPECT_EQ(events, (std::vector<VestibarEvent>{VestibarEvent::scheduledUpdateFound(release24()),
                                                  VestibarEvent::updateAttentionReceived(release24().id),
                                                  VestibarEvent::updateSessionFinished()}));
    EXPECT_EQ(controller->state().updates, UpdateAvailability::unknown());
}

TEST_F(VestibarControllerTest, TheSameAvailabilityTwiceNotifiesTwice) {
    auto controller = make(std::nullopt);
    start(*controller, LaunchContext::userInitiated);
    // Clears start-up's changes so that only the two emissions are counted.
    stateChanges.clear();
    service->emit(UpdateServiceEvent::availabilityChanged(UpdateAvailability::disabled()));
    service->emit(UpdateServiceEvent::availabilityChanged(UpdateAvailability::disabled()));
    main->drain();
    // The controller does not drop repeats: an identical availability still produces a state
    // change.
    EXPECT_EQ(stateChanges.size(), 2u);
}

TEST_F(VestibarControllerTest, ACheckBeforeStartUpConnectsTheServiceOnce) {
    auto controller = make(std::nullopt);
    // A check before start-up connects the service at once, subscribing, starting it and running
    // the check without any drain.
    controller->checkForUpdates();
    EXPECT_EQ(service->eventsCount, 1);
    EXPECT_EQ(service->startCount, 1);
    EXPECT_EQ(service->checks.size(), 1u);
    // The later start-up neither subscribes again nor starts the service again.
    start(*controller, LaunchContext::userInitiated);
    EXPECT_EQ(service->eventsCount, 1);
    EXPECT_EQ(service->startCount, 1);
}

TEST_F(VestibarControllerTest, StartUpRunsOnceAndOverlappingStartsReturnAtOnce) {
    // A stored checksum that differs from the shipped one marks the changelog as new; deferring
    // holds each store answer until it is released.
    store->checksum = "old";
    store->deferring = true;
    auto controller = make(changelog());
    int firstDone = 0;
    int secondDone = 0;
    controller->start(LaunchContext::userInitiated, [&] { ++firstDone; });
    // A second start while the first is still running calls its completion at once instead of
    // waiting.
    controller->start(LaunchContext::userInitiated, [&] { ++secondDone; });
    EXPECT_EQ(secondDone, 1);
    main->drain();
    EXPECT_EQ(firstDone, 0); // waits for the store
    while (store->resumeNext()) main->drain();
    EXPECT_EQ(firstDone, 1);
    // Only one start operation is recorded even though start was called twice.
    EXPECT_EQ(diagnostics, std::vector<AccessDiagnosticEvent>{AccessDiagnosticEvent::operation("vestibar.start")});
    EXPECT_EQ(service->startCount, 1);
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "load"), 2); // migration, evaluation
}

TEST_F(VestibarControllerTest, AFailingMigrationIsRecordedAndStartUpGoesOn) {
    store->checksum = "old";
    // Every load fails, so both the migration's read and the evaluation's read fail and are
    // recorded, yet start-up completes and still starts the service.
    store->loadError = diskFull;
    auto controller = make(changelog());
    start(*controller, LaunchContext::userInitiated);
    EXPECT_EQ(diagnostics, (std::vector<AccessDiagnosticEvent>{AccessDiagnosticEvent::operation("vestibar.start"),
                                                               AccessDiagnosticEvent::failure("migration.changelog"),
                                                               AccessDiagnosticEvent::failure("changelog.load")}));
    EXPECT_EQ(service->startCount, 1);
}

TEST_F(VestibarControllerTest, WithoutAServiceStartUpMigratesAndEvaluatesOnly) {
    // The legacy source holds an old checksum under the key the controller migrates from.
    legacy->values = {{"6055e27a", "old"}};
    // Without a service, update checks have no effect and availability stays unknown.
    auto controller = make(changelog(), /*withService=*/false);
    start(*controller, LaunchContext::userInitiated);
    controller->checkForUpdates();
    controller->markLaunchPresentationReady();
    main->drain();
    // Migration copied the legacy value into the store, so the changelog counts as unread and is
    // presented once readiness is marked.
    EXPECT_EQ(store->checksum, "old");
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::presented(shippedSummary));
    EXPECT_EQ(events, std::vector<VestibarEvent>{VestibarEvent::changelogBecameAvailable(shippedSummary)});
    EXPECT_EQ(controller->state().updates, UpdateAvailability::unknown());
}

TEST_F(VestibarControllerTest, TheStandardDefaultsServeAsLegacySourceOnlyWithAChangelog) {
    // The standard defaults act as the legacy source only when a changelog is configured.
    standardDefaults->set("6055e27a", "old");
    auto withoutChangelog = make(std::nullopt, true, true, /*withLegacy=*/false);
    start(*withoutChangelog, LaunchContext::userInitiated);
    // Without a changelog, neither migration nor evaluation touches the store.
    EXPECT_TRUE(store->calls.empty());

    auto withChangelog = make(changelog(), true, true, /*withLegacy=*/false);
    start(*withChangelog, LaunchContext::userInitiated);
    EXPECT_EQ(store->calls.front(), "load");
    // Migration reads the store, saves the legacy value and then removes that value from the
    // defaults.
    EXPECT_EQ(store->calls.at(1), "save old");
    EXPECT_FALSE(standardDefaults->object("6055e27a").has_value());
}

TEST_F(VestibarControllerTest, AReleasedControllerDropsTheNextServiceEventAndStopsListening) {
    auto controller = make(std::nullopt);
    start(*controller, LaunchContext::userInitiated);
    // Cancelled so the observation's closure does not outlive the controller.
    observation.cancel();
    std::weak_ptr<VestibarController> weak = controller;
    controller.reset();
    // Neither the service's listener nor the fixture keeps a strong reference to the controller.
    EXPECT_TRUE(weak.expired());
    // The listener stays registered until the next event shows the controller is gone; that event
    // is then dropped and the listener removed.
    EXPECT_EQ(service->listenerCount(), 1u);
    service->emit(UpdateServiceEvent::sessionFinished());
    main->drain();
    EXPECT_EQ(service->listenerCount(), 0u);
    EXPECT_TRUE(events.empty());
}

// Changelog

TEST_F(VestibarControllerTest, AFirstLaunchRecordsTheChecksumAndShowsNothing) {
    // The store starts empty, so a first launch saves the shipped checksum and reports current
    // without any announcement.
    auto controller = make(changelog());
    start(*controller, LaunchContext::userInitiated);
    controller->markLaunchPresentationReady();
    main->drain();
    EXPECT_EQ(store->checksum, shippedChecksum);
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());
    ASSERT_TRUE(controller->changelogDocument().has_value());
    // The document stays loaded and carries the computed checksum.
    EXPECT_EQ(controller->changelogDocument()->checksum, shippedChecksum);
    EXPECT_EQ(changelogEvents(), 0u);
}

TEST_F(VestibarControllerTest, AUserLaunchAfterAnUpdateAnnouncesTheChangelogOnceWhenReady) {
    store->checksum = "old";
    auto controller = make(changelog());
    start(*controller, LaunchContext::userInitiated);
    // Before readiness the changelog is unread and nothing is announced.
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::unread(shippedSummary));
    EXPECT_EQ(changelogEvents(), 0u);

    // Readiness turns unread into presented and announces once; the stored checksum stays old
    // until the changelog is marked read.
    controller->markLaunchPresentationReady();
    main->drain();
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::presented(shippedSummary));
    EXPECT_EQ(events, std::vector<VestibarEvent>{VestibarEvent::changelogBecameAvailable(shippedSummary)});

    // Marking readiness again and evaluating again do not announce a second time while the
    // changelog is presented.
    controller->markLaunchPresentationReady();
    controller->evaluateChangelog(LaunchContext::userInitiated);
    main->drain();
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::presented(shippedSummary));
    EXPECT_EQ(changelogEvents(), 1u);

    std::optional<std::expected<void, std::error_code>> marked;
    // Marking read saves the shipped checksum, passes an empty success to the completion and
    // returns the status to current.
    controller->markChangelogRead([&](auto result) { marked = result; });
    main->drain();
    ASSERT_TRUE(marked.has_value());
    EXPECT_TRUE(marked->has_value());
    EXPECT_EQ(store->checksum, shippedChecksum);
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());

    // With the checksum now stored, a new evaluation stays current and announces nothing.
    controller->evaluateChangelog(LaunchContext::userInitiated);
    main->drain();
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());
    EXPECT_EQ(changelogEvents(), 1u);
}

TEST_F(VestibarControllerTest, WhetherALaunchAfterAnUpdatePresentsDependsOnItsContext) {
    struct Case {
        LaunchContext context;
        bool presentsOnRestoredLaunch;
        bool announced;
    };
    // A user launch announces, a background launch does not even with the flag set, and a restored
    // launch announces only when the configuration opts in.
    const Case cases[] = {
        {LaunchContext::userInitiated, false, true},
        {LaunchContext::backgroundAutomation, true, false},
        {LaunchContext::restored, true, true},
        {LaunchContext::restored, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.context)) + (c.presentsOnRestoredLaunch ? " presenting restored" : ""));
        events.clear();
        store->checksum = "old";
        auto configuration = changelog();
        configuration.presentsOnRestoredLaunch = c.presentsOnRestoredLaunch;
        auto controller = make(configuration);
        start(*controller, c.context);
        controller->markLaunchPresentationReady();
        main->drain();
        EXPECT_EQ(changelogEvents(), c.announced ? 1u : 0u);
        EXPECT_EQ(controller->state().changelog, c.announced ? ChangelogStatus::presented(shippedSummary)
                                                             : ChangelogStatus::unread(shippedSummary));
        // In no case is the checksum written, since presenting is not the same as marking read.
        EXPECT_EQ(store->checksum, "old");
    }
}

TEST_F(VestibarControllerTest, ReadinessBeforeTheEvaluationEndsAnnouncesWhenItDoes) {
    store->checksum = "old";
    store->deferring = true;
    auto controller = make(changelog());
    controller->start(LaunchContext::userInitiated);
    main->drain();
    store->resumeNext(); // the migration's read
    main->drain();
    // Readiness that arrives while the evaluation's read is held announces nothing; the
    // announcement follows when that read ends.
    controller->markLaunchPresentationReady();
    EXPECT_EQ(changelogEvents(), 0u);
    store->resumeNext(); // the evaluation's read
    main->drain();
    EXPECT_EQ(changelogEvents(), 1u);
}

TEST_F(VestibarControllerTest, ANewerEvaluationOrAMarkReadOvertakesAnEvaluationInFlight) {
    store->checksum = "old";
    auto controller = make(changelog());
    start(*controller, LaunchContext::backgroundAutomation);
    ASSERT_EQ(controller->state().changelog, ChangelogStatus::unread(shippedSummary));

    store->deferring = true;
    controller->evaluateChangelog(LaunchContext::userInitiated);      // reads, then is overtaken
    controller->evaluateChangelog(LaunchContext::backgroundAutomation); // the one that applies
    controller->markLaunchPresentationReady();
    // Held reads return the store's value at release time, so both see the shipped checksum; only
    // the later evaluation's result is applied, which makes the state current.
    store->checksum = shippedChecksum;
    store->resumeNext();
    main->drain();
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::unread(shippedSummary)); // first outcome dropped
    store->resumeNext();
    main->drain();
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());
    // The evaluation that took effect was for a background launch, so nothing is announced even
    // though readiness was marked.
    EXPECT_EQ(changelogEvents(), 0u);

    store->checksum = "old";
    controller->evaluateChangelog(LaunchContext::userInitiated); // waits for the store
    bool marked = false;
    controller->markChangelogRead([&](auto result) { marked = result.has_value(); });
    controller->evaluateChangelog(LaunchContext::userInitiated); // ignored while marking
    // Two calls are held, the evaluation's load and the mark's save; the evaluation made while
    // marking added none.
    EXPECT_EQ(store->heldCount(), 2u);
    while (store->resumeNext()) main->drain();
    EXPECT_TRUE(marked);
    // The mark's save takes effect, and the overtaken evaluation's old read does not turn the
    // state back to unread.
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());
    EXPECT_EQ(changelogEvents(), 0u);
}

TEST_F(VestibarControllerTest, MarkingReadAnswersTheStoresFailureAndCanBeRepeated) {
    store->checksum = "old";
    auto controller = make(changelog());
    start(*controller, LaunchContext::userInitiated);
    controller->markLaunchPresentationReady();
    main->drain();

    // A failed save passes the error to the completion and leaves the state presented and the
    // checksum old.
    store->saveError = diskFull;
    std::optional<std::expected<void, std::error_code>> first;
    controller->markChangelogRead([&](auto result) { first = result; });
    main->drain();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, std::unexpected(diskFull));
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::presented(shippedSummary));
    EXPECT_EQ(store->checksum, "old");

    store->saveError.reset();
    store->deferring = true;
    bool repeated = false;
    bool overlapping = false;
    controller->markChangelogRead([&](auto result) { repeated = result.has_value(); });
    // A mark made while another is still in progress completes at once with success and does not
    // save anything itself.
    controller->markChangelogRead([&](auto result) { overlapping = result.has_value(); });
    EXPECT_TRUE(overlapping); // answered at once, before the first is done
    EXPECT_FALSE(repeated);
    store->resumeNext();
    main->drain();
    EXPECT_TRUE(repeated);
    EXPECT_EQ(store->calls.back(), "save " + shippedChecksum);
    // Two saves in total, the failed one and the repeated one; the overlapping mark added none.
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "save " + shippedChecksum), 2);
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::current());
}

TEST_F(VestibarControllerTest, WithoutDocumentOrStoreThereIsNothingToMarkOrShow) {
    // Without a store the changelog is unavailable, and marking read succeeds at once without
    // touching anything.
    auto noStore = make(changelog(), true, /*withStore=*/false);
    start(*noStore, LaunchContext::userInitiated);
    EXPECT_EQ(noStore->state().changelog, ChangelogStatus::unavailable());
    bool marked = false;
    noStore->markChangelogRead([&](auto result) { marked = result.has_value(); });
    EXPECT_TRUE(marked);
    EXPECT_TRUE(store->calls.empty());
    // The missing store is not recorded as a failure; only the start operation is.
    EXPECT_EQ(diagnostics, std::vector<AccessDiagnosticEvent>{AccessDiagnosticEvent::operation("vestibar.start")});
}

TEST_F(VestibarControllerTest, AChangelogThatIsNotUTF8IsUnavailableAndRecordedOnce) {
    const auto path = std::filesystem::temp_directory_path() / "vestibar-controller-invalid.md";
    // Writes a file whose bytes are not valid UTF-8, so the document cannot be loaded.
    std::ofstream(path, std::ios::binary) << std::string("\xC3\x28", 2);
    store->checksum = "old";
    auto controller = make(changelog(path));
    start(*controller, LaunchContext::userInitiated);
    // Removed only after start-up, which has already tried to read the file.
    std::filesystem::remove(path);
    EXPECT_EQ(controller->state().changelog, ChangelogStatus::unavailable());
    EXPECT_FALSE(controller->changelogDocument().has_value());
    // The unreadable document is reported once, even though start-up both migrated and evaluated.
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), AccessDiagnosticEvent::failure("changelog.load")), 1);
    bool marked = false;
    controller->markChangelogRead([&](auto result) { marked = result.has_value(); });
    // With no document, marking read succeeds without saving anything.
    EXPECT_TRUE(marked);
    EXPECT_EQ(store->checksum, "old");
}
