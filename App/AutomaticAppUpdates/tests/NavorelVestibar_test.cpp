/*
 * Tests the NavorelVestibar composition and its helpers: its configuration and the launch context
 * it records. It also covers the start-up migration of a legacy changelog marker with its error
 * report, the legacy changelog source and the changelog presentation router. Finally it checks
 * that the update loop hands each service event to the notification adapter before taking the
 * next. The fixture replaces error reporting and updater settings with fakes and drains the main
 * executor by hand, so asynchronous steps finish at known points.
 */
#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"
#include "AutomaticAppUpdates/NavorelLegacyChangelogSource.h"
#include "AutomaticAppUpdates/NavorelVestibar.h"

#include "AppDetails/AppDetails.h"
#include "Concurrency/QueueExecutor.h"
#include "ErrorTracking/ErrorReportingService.h"
#include "Updater/FakeUpdateUserInterface.h"
#include "Vestibar/ChangelogDocument.h"
#include "VestibarFeedUpdates/FeedUpdaterSettings.h"
#include "VestibarUI/VestibarChangelogWindowController.h"

#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace navorel;
using Strings = std::vector<std::string>;

namespace {

// The changelog document that every test in this file loads.
const std::filesystem::path changelog = NAVOREL_TEST_SOURCE_DIR "/tests/fixtures/Changelog-Production.md";

// The checksum of the freshly loaded fixture changelog, the value expected after migration.
std::string shippedChecksum() { return ChangelogDocument::load(changelog, "1.0", "What's New")->checksum; }

// Relies on the source answering before checksum returns; an answer that comes later leaves the
// result empty.
std::optional<std::string> ask(LegacyChangelogSource& source, const std::string& key) {
    std::optional<std::string> answer;
    source.checksum(key, [&](auto result) { answer = result.value(); });
    return answer;
}

// A feed that cannot be reached. Its answer can be held back, so a test decides
// when the check's failure arrives instead of racing a refused connection.
class UnreachableFeed final : public FeedFetching {
public:
    // Blocks the calling thread while held, then reports a connection failure on every call.
    std::expected<std::string, UpdaterError> fetch(const std::string&) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !holding_; });
        return std::unexpected(UpdaterError{UpdaterError::Kind::connectionFailed, "unreachable"});
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // The flag changes under the lock, and waiters are woken only after the lock is released.
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
};

class NavorelVestibarTest : public ::testing::Test {
protected:
    // Releases any held fetch so that no fetching thread stays blocked after the test.
    void TearDown() override { feed->release(); }

    std::shared_ptr<UnreachableFeed> feed = std::make_shared<UnreachableFeed>();
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<FakeErrorReportingService> errorTracking = std::make_shared<FakeErrorReportingService>();
    DependencyOverride<ErrorReportingServiceKey> errorTrackingOverride{errorTracking};
    std::shared_ptr<FakeUpdateUserInterface> window = std::make_shared<FakeUpdateUserInterface>();
    // The updater never reaches a network here.
    DependencyOverride<FeedUpdaterSettingsKey> updaterOverride{[this](const std::string& installed) {
        // Fetches go to the unreachable feed and update windows to the fake; the installed version
        // is whatever the composition passes in.
        return UpdaterSettings{.feedURL = "http://127.0.0.1:9/feed.xml", .installedVersion = installed, .systemVersion = "6.1",
                               .fetcher = feed, .userInterface = window,
                               .openLink = [](const std::string&) {}, .mainExecutor = main, .runInBackground = {}};
    }};

    // Only captures that carry an error contribute, in capture order.
    Strings reportedDescriptions() const {
        Strings descriptions;
        for (const auto& capture : errorTracking->captures()) {
            if (capture.error) descriptions.push_back(capture.error->description);
        }
        return descriptions;
    }
};

} // namespace

TEST_F(NavorelVestibarTest, TheConfigurationDescribesThisApplication) {
    // The changelog is not shown again on a restored launch.
    const auto configuration = NavorelVestibar::makeConfiguration(changelog);
    EXPECT_EQ(configuration.app, (AppIdentity{AppDetails::name(), AppDetails::idString(), AppDetails::version(), AppDetails::build()}));
    EXPECT_EQ(configuration.distribution, DistributionTrack::production);
    EXPECT_EQ(configuration.presentation, ApplicationPresentationStyle::mostlyHeadless);
    ASSERT_TRUE(configuration.changelog);
    EXPECT_EQ(configuration.changelog->documentURL, changelog);
    EXPECT_EQ(configuration.changelog->version, AppDetails::version());
    EXPECT_EQ(configuration.changelog->title, "What's New");
    EXPECT_EQ(configuration.changelog->fullReleaseNotesURL, "https://fernquill.com/navorel/changes");
    EXPECT_FALSE(configuration.changelog->presentsOnRestoredLaunch);
}

TEST_F(NavorelVestibarTest, AVisibleLaunchIsNeverReplacedByAHiddenOne) {
    NavorelVestibar vestibar({defaults, changelog, main});
    EXPECT_EQ(vestibar.startupContext(), std::nullopt);
    // Before any launch there is no context; once a visible launch is recorded, later hidden
    // launches keep userInitiated.
    const std::pair<bool, LaunchContext> steps[] = {
        {true, LaunchContext::backgroundAutomation}, {true, LaunchContext::backgroundAutomation},
        {false, LaunchContext::userInitiated}, {true, LaunchContext::userInitiated}};
    for (const auto& [hidden, recorded] : steps) {
        vestibar.recordLaunch(hidden);
        EXPECT_EQ(vestibar.startupContext(), recorded);
    }
}

TEST_F(NavorelVestibarTest, StartUpMigratesTheLegacyMarkerAsTheShippedChangelogAndReportsToErrorTracking) {
    // Seeds the legacy key with the marker value that the composition migrates.
    defaults->set("6055e27a", NavorelLegacyChangelogSource::marker);
    NavorelVestibar vestibar({defaults, changelog, main});
    EXPECT_EQ(vestibar.controller()->configuration().changelog->documentURL, changelog);
    bool started = false;
    // A hidden bootstrap; its completion runs only after the queued main work is drained.
    vestibar.bootstrap(true, [&] { started = true; });
    main->drain();
    ASSERT_TRUE(started);
    // The migrated checksum survives the migration's own clearing of "changelog".
    EXPECT_EQ(defaults->string("changelog"), shippedChecksum());
    // The legacy key is gone after migration.
    EXPECT_FALSE(defaults->object("6055e27a"));
    EXPECT_EQ(vestibar.controller()->state().changelog, ChangelogStatus::current());
    // The start-up itself is reported once, in the operation category.
    EXPECT_EQ(reportedDescriptions(), Strings{"Vestibar operation category: vestibar.start"});
    // The report also carries empty custom metadata.
    EXPECT_EQ(errorTracking->captures().front().contexts["Custom Metadata"], nlohmann::json::object());
    // The service the controller drives is the composition's own.
    EXPECT_EQ(vestibar.updateService()->listenerCount(), 2u) << "the controller and the update loop";

    // The changelog window is made with the composition and built only when
    // it first shows.
    EXPECT_EQ(vestibar.changelogWindowController().window(), nullptr);
    EXPECT_FALSE(vestibar.changelogWindowController().isVisible());
}

TEST_F(NavorelVestibarTest, FailuresOfTheLibraryBecomeReportsWithTheirCategory) {
    // Called without a composition; each event becomes one report, in call order.
    NavorelVestibar::recordVestibarDiagnostic(AccessDiagnosticEvent::failure("changelog.load"));
    NavorelVestibar::recordVestibarDiagnostic(AccessDiagnosticEvent::operation("vestibar.start"));
    EXPECT_EQ(reportedDescriptions(),
              (Strings{"Vestibar failure category: changelog.load", "Vestibar operation category: vestibar.start"}));
    // Every report is typed as a Vestibar diagnostic.
    EXPECT_EQ(errorTracking->captures().front().error->typeName, "VestibarDiagnosticError");
}

TEST(NavorelLegacyChangelogSource, TheMarkerStandsForTheShippedChangelogReadOnlyWhenAMarkerNeedsIt) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::optional<std::string> current;
        std::optional<std::string> answer;
        int changelogReads;  // over two questions
    };
    // A stored marker is answered with the changelog's checksum when one can be read, and kept as
    // is when not. The changelog is read at most once over two questions, and never for another
    // stored value or for none.
    const Case cases[] = {
        {"marker with a shipped changelog", "6fc464fc", "abc123", "abc123", 1},
        {"marker without a readable changelog", "6fc464fc", std::nullopt, "6fc464fc", 1},
        {"another value", "def456", "abc123", "def456", 0},
        {"nothing stored", std::nullopt, "abc123", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto defaults = std::make_shared<FakeUserDefaults>();
        if (c.stored) defaults->set("changelog", *c.stored);
        int reads = 0;
        // The stored value is compared with the marker passed here; the reader counts how often it
        // is called.
        NavorelLegacyChangelogSource source(defaults, "6fc464fc", [&] {
            ++reads;
            return c.current;
        });
        EXPECT_EQ(ask(source, "changelog"), c.answer);
        EXPECT_EQ(ask(source, "changelog"), c.answer);
        EXPECT_EQ(reads, c.changelogReads);
    }
}

TEST(NavorelLegacyChangelogSource, ClearingRemovesOnlyTheGivenKeys) {
    auto defaults = std::make_shared<FakeUserDefaults>();
    defaults->set("changelog", "abc");
    defaults->set("other", "kept");
    NavorelLegacyChangelogSource source(defaults, "6fc464fc", [] { return std::nullopt; });
    bool cleared = false;
    // Clears one present key and one absent key; success is still reported and the unrelated key
    // survives.
    source.clear({"changelog", "6055e27a"}, [&](auto result) { cleared = result.has_value(); });
    EXPECT_TRUE(cleared);
    EXPECT_EQ(defaults->keys(), Strings{"other"});
}

TEST(ChangelogPresentationRouter, PresentsOnceWhenAnUnreadChangelogMeetsAReadyLaunch) {
    struct Case {
        const char* name;
        Strings marks;
        Strings effects;
    };
    // Once both pending and ready have been marked, in either order, prepare runs and then present
    // runs, once. A third mark adds nothing, and repeating one mark alone does nothing.
    const Case cases[] = {
        {"pending, then ready", {"pending", "ready", "pending"}, {"prepare", "present"}},
        {"ready, then pending", {"ready", "pending", "pending"}, {"prepare", "present"}},
        {"ready only", {"ready", "ready"}, {}},
        {"pending only", {"pending", "pending"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Strings effects;
        ChangelogPresentationRouter router([&] { effects.push_back("prepare"); }, [&] { effects.push_back("present"); });
        for (const auto& mark : c.marks) {
            if (mark == "ready") router.markPresentationReady();
            else router.markPresentationPending();
        }
        EXPECT_EQ(effects, c.effects);
    }
}

namespace {

// Records which update events the presentation saw, as a kind name each.
std::string kindOf(const UpdateServiceEvent& event) {
    // Failed is told apart from other results so the test can see the check's failure reach the
    // presentation.
    if (auto changed = std::get_if<UpdateServiceEvent::AvailabilityChanged>(&event.value)) {
        if (changed->availability.is<UpdateAvailability::Checking>()) return "checking";
        if (changed->availability.is<UpdateAvailability::Failed>()) return "failed";
        return "availability";
    }
    return "other";
}

// A notification centre whose listing answers only when the test lets it.
class HeldNotificationCenter final : public UserNotificationCenterClient {
public:
    // Adding a notice and listing pending ones complete at once; only the delivered listing is
    // held, so the adapter's withdrawal of notices stalls there.
    void add(const UpdateNotificationRequest&, AddCompletion completion) override { completion({}); }
    void deliveredIdentifiers(IdentifiersCompletion completion) override { held.push_back(std::move(completion)); }
    void pendingIdentifiers(IdentifiersCompletion completion) override { completion({}); }
    void removeDelivered(const std::set<std::string>&) override {}
    void removePending(const std::set<std::string>&) override {}
    // Completions of delivered listings not yet answered, oldest first.
    std::vector<IdentifiersCompletion> held;
};

} // namespace

TEST_F(NavorelVestibarTest, TheUpdateLoopTakesTheNextEventOnlyWhenTheAdapterIsDone) {
    auto center = std::make_shared<HeldNotificationCenter>();
    Strings presented;
    // The last argument observes every event the presentation receives.
    NavorelVestibar vestibar({defaults, changelog, main, center,
                              [&](const UpdateServiceEvent& event) { presented.push_back(kindOf(event)); }});
    int started = 0;
    vestibar.bootstrap(false, [&] { ++started; });
    vestibar.bootstrap(false, [&] { ++started; });
    main->drain();
    // Both calls share one start-up, so each completion runs once the queue is drained.
    EXPECT_EQ(started, 2) << "both calls return once the one start-up has ended";
    EXPECT_EQ(vestibar.updateService()->listenerCount(), 2u) << "started once: one controller and one update loop";

    // Before the adapter exists only the presentation sees an event.
    feed->hold();
    // With the feed held, the check stays in progress, so only its checking event arrives.
    vestibar.updateService()->checkForUpdates(UpdateCheckOrigin::scheduled);
    main->drain();
    EXPECT_EQ(presented, Strings{"checking"});

    vestibar.prepareNotificationAdapterIfNeeded();
    const auto adapter = vestibar.notificationAdapter();
    ASSERT_TRUE(adapter);
    // A second prepare keeps the existing adapter instead of making another.
    vestibar.prepareNotificationAdapterIfNeeded();
    EXPECT_EQ(vestibar.notificationAdapter(), adapter) << "the first adapter stays";

    // The unreachable feed fails the check; withdrawing the notices waits on the centre.
    feed->release();
    // The failure comes from the fetching thread, so the test polls, draining the main queue each
    // time, until the adapter asks for delivered notices.
    ASSERT_TRUE(navorel::testing::eventually([&] {
        main->drain();
        return center->held.size() == 1;
    }));
    EXPECT_EQ(presented, (Strings{"checking", "failed"}));

    feed->hold(); // only the next check's start is looked at
    vestibar.updateService()->checkForUpdates(UpdateCheckOrigin::scheduled);
    main->drain();
    // The loop holds the new checking event back while the adapter is still busy with the failure.
    EXPECT_EQ(presented, (Strings{"checking", "failed"})) << "the next event waits for the adapter";
    auto release = std::move(center->held.front());
    center->held.clear();
    // Answering the held listing lets the adapter finish, and the loop then delivers the waiting
    // checking event.
    release({});
    main->drain();
    EXPECT_EQ(presented, (Strings{"checking", "failed", "checking"}));
}
