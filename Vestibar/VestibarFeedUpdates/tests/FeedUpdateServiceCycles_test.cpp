// The service over the real updater and a loopback feed server: the cycles
// as the application and its listeners live them.
#include "VestibarFeedUpdates/FeedUpdateService.h"
#include "VestibarFeedUpdates/FeedUpdaterSettings.h"

#include "support/EventLog.h"

#include "BrowserTesting/TestPageServer.h"
#include "Concurrency/ContinuousClock.h"
#include "Updater/FakeUpdateUserInterface.h"

#include <gtest/gtest.h>

using namespace navorel;
using namespace std::chrono_literals;
using navorel::testing::EventLog;
using Strings = std::vector<std::string>;

namespace {

// Builds an RSS 2.0 feed with one item per version, each holding the version in the namespaced
// version element and a release-page link. The items have no download URL, so release ids take the
// form version|link, as the attention events below show.
std::string feed(const std::vector<std::string>& versions) {
    std::string items;
    for (const auto& version : versions) {
        items += "<item><nu:version>" + version + "</nu:version><link>https://fernquill.com/navorel/releases/" + version +
                 "</link></item>";
    }
    return R"(<?xml version="1.0"?><rss version="2.0" xmlns:nu="https://fernquill.com/xmlns/navorel-updates"><channel>)" +
           items + "</channel></rss>";
}

// Member order matters here. The server, main queue, fake window and opened list are built before
// the settings override that captures them, and the service is built before the EventLog that
// listens to it.
class FeedUpdateServiceCyclesTest : public ::testing::Test {
protected:
    TestPageServer server;
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<FakeUpdateUserInterface> window = std::make_shared<FakeUpdateUserInterface>();
    std::shared_ptr<Strings> opened = std::make_shared<Strings>();
    // Overrides the updater settings so the updater reads its feed from the local server and
    // reports system 6.1.0. Its windows go to the fake interface, and links are recorded in opened
    // instead of being opened. runInBackground is left empty.
    DependencyOverride<FeedUpdaterSettingsKey> settings{[this](const std::string& installedVersion) {
        return UpdaterSettings{
            .feedURL = server.url("/feed.xml"),
            .installedVersion = installedVersion,
            .systemVersion = "6.1.0",
            .fetcher = std::make_shared<LiveFeedFetcher>(),
            .userInterface = window,
            .openLink = [opened = opened](const std::string& url) { opened->push_back(url); },
            .mainExecutor = main,
            .runInBackground = {},
        };
    }};
    // Installed version 1.5, a clock fixed at 1000 hours, nullptr as the third argument and the
    // shared main queue.
    std::shared_ptr<FeedUpdateService> service = FeedUpdateService::create("1.5", [] { return VestibarDate{} + 1000h; },
                                                                            nullptr, main);
    EventLog log{*service, main};

    // Replaces the page served at /feed.xml, so the next check reads the new versions.
    void setFeed(const std::vector<std::string>& versions) {
        server.setPage("/feed.xml", {feed(versions), "application/rss+xml"});
    }

    // Drains the main queue until `done` holds, for at most 30 s.
    template <class Condition>
    void waitUntil(Condition done) {
        // ContinuousClock values are in seconds, matching the 0.002 s sleep between polls.
        const double deadline = ContinuousClock::now() + 30;
        while (!done() && ContinuousClock::now() < deadline) {
            main->drain();
            ContinuousClock::sleep(0.002);
        }
        // A last drain delivers whatever the final step posted before the condition is asserted;
        // on timeout the assertion fails the test.
        main->drain();
        ASSERT_TRUE(done());
    }

    // Draining first delivers queued events. Clearing afterwards means each expectation sees only
    // what happened since the previous take.
    Strings take() {
        main->drain();
        auto entries = log.entries();
        log.clear();
        return entries;
    }

    // Waits only for discovery to end, not for any window the check may open afterwards.
    void runCheck(UpdateCheckOrigin origin) {
        service->checkForUpdates(origin);
        waitUntil([this] { return !service->isDiscoveryActive(); });
    }
};

} // namespace

TEST_F(FeedUpdateServiceCyclesTest, ScheduledChecksAnnounceANewReleaseOnceAndForgetItWhenUpToDate) {
    service->start();
    setFeed({"1.0", "2.0"});
    runCheck(UpdateCheckOrigin::scheduled);
    // The updater leaves the release to the application: the session opens
    // without a second announcement.
    EXPECT_EQ(take(), (Strings{"checking(scheduled)", "installable(2.0)", "found(2.0)"}));
    EXPECT_TRUE(service->isUpdateSessionActive());
    // No update window yet: a scheduled find is left to the application.
    EXPECT_TRUE(window->shownUpdates.empty());

    // The person asks for it: the window comes up without a new check, and
    // the person looking at it is the attention that withdraws its notice.
    service->checkForUpdates(UpdateCheckOrigin::userInitiated);
    main->drain();
    ASSERT_EQ(window->shownUpdates.size(), 1u);
    // The attention event names the release by its id, version 2.0 plus its page link.
    EXPECT_EQ(take(), Strings{"attention(2.0|https://fernquill.com/navorel/releases/2.0)"});
    ASSERT_TRUE(window->choose(UpdateChoice::remindLater));
    EXPECT_EQ(take(), Strings{"sessionFinished"});
    // Remind later opens no link.
    EXPECT_TRUE(opened->empty());

    runCheck(UpdateCheckOrigin::scheduled);
    // The same release found again by a scheduled check logs no second found event.
    EXPECT_EQ(take(), (Strings{"checking(scheduled)", "installable(2.0)"}));
    service->checkForUpdates(UpdateCheckOrigin::userInitiated);
    main->drain();
    ASSERT_TRUE(window->choose(UpdateChoice::install));
    // Install opens the release page through openLink, since that is the only URL the item has.
    EXPECT_EQ(*opened, Strings{"https://fernquill.com/navorel/releases/2.0"});
    take();

    setFeed({"1.0"});
    runCheck(UpdateCheckOrigin::scheduled);
    // An up-to-date result clears the remembered scheduled availability, checked next.
    EXPECT_EQ(take(), (Strings{"checking(scheduled)", "upToDate"}));
    EXPECT_FALSE(service->lastScheduledAvailability());
    EXPECT_FALSE(service->isUpdateSessionActive());
}

TEST_F(FeedUpdateServiceCyclesTest, AUserInitiatedFindOpensTheUpdateWindowAfterTheCheck) {
    service->start();
    setFeed({"2.0"});
    runCheck(UpdateCheckOrigin::userInitiated);
    EXPECT_TRUE(service->isUpdateSessionActive());
    // At the end of the check the interactive one starts: it shows the
    // release the check found, without reading the feed a second time.
    waitUntil([this] { return window->shownUpdates.size() == 1; });
    EXPECT_EQ(take(), (Strings{"checking(userInitiated)", "installable(2.0)",
                               "attention(2.0|https://fernquill.com/navorel/releases/2.0)"}));
    // Exactly one feed request: the window's release comes from the check itself.
    EXPECT_EQ(server.requests("/feed.xml"), 1u);

    // Asked again while the window is open: it comes to the front, nothing else.
    service->checkForUpdates(UpdateCheckOrigin::userInitiated);
    main->drain();
    // The open window is only brought to the front, once.
    EXPECT_EQ(window->frontRequests, 1);
    EXPECT_EQ(take(), Strings{});

    ASSERT_TRUE(window->choose(UpdateChoice::install));
    EXPECT_EQ(take(), Strings{"sessionFinished"});
    EXPECT_FALSE(service->isUpdateSessionActive());
}

TEST_F(FeedUpdateServiceCyclesTest, NothingNewerOrAFailureLeavesTheServiceIdle) {
    service->start();
    struct Case {
        const char* name;
        UpdateCheckOrigin origin;
        TestPageServer::Page page;
        Strings events;
    };
    // A 500 status with a valid feed body still ends as failed, for either origin.
    const Case cases[] = {
        {"user-initiated, nothing newer", UpdateCheckOrigin::userInitiated, {feed({"1.0"}), "application/rss+xml"},
         {"checking(userInitiated)", "upToDate"}},
        {"scheduled, server error", UpdateCheckOrigin::scheduled, {.body = feed({"2.0"}), .status = 500},
         {"checking(scheduled)", "failed"}},
        {"user-initiated, server error", UpdateCheckOrigin::userInitiated, {.body = feed({"2.0"}), .status = 500},
         {"checking(userInitiated)", "failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setPage("/feed.xml", c.page);
        runCheck(c.origin);
        EXPECT_EQ(take(), c.events);
        EXPECT_FALSE(service->isUpdateSessionActive());
        // Nothing is left pending for presentation, and neither window kind was shown.
        EXPECT_FALSE(service->pendingUserPresentation());
        EXPECT_TRUE(window->shownUpdates.empty());
        EXPECT_TRUE(window->shownMessages.empty()); // information checks show nothing
    }
}
