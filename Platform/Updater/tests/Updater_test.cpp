/*
 * These tests drive a StandardUpdaterController against feeds served by a local TestPageServer.
 * Every delegate callback, window, message, opened link and refused link goes into one shared
 * string log, and the log is compared with the expected sequence. makeController wires the user
 * interface, link opening and refusal logging into that log. Its main executor is a QueueExecutor
 * that runs only when the test drains it. Each test follows the same order: serve pages, make a
 * controller, start a check, call waitForCycleEnd until "cycleEnd" is logged, call answer, then
 * inspect the log, the fake window or a recording fetcher.
 */
#include "Updater/FakeUpdateUserInterface.h"
#include "Updater/StandardUpdaterController.h"

#include "BrowserTesting/TestPageServer.h"
#include "Concurrency/ContinuousClock.h"
#include "Concurrency/QueueExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace navorel;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

namespace {

// Builds one RSS item whose title, version and release link all carry `version`. The enclosure
// defaults to a tar.gz address built from the version unless `enclosure` is given. `flags` is
// spliced in as raw XML, such as "<nu:critical/>". For "2.0" the link ends in
// "/navorel/releases/2.0", which is the "open" entry the tests later expect.
std::string feedItem(const std::string& version, const std::string& flags = {}, const std::string& enclosure = {}) {
    return "<item><title>Navorel " + version + "</title><nu:version>" + version + "</nu:version>" +
           "<link>https://fernquill.com/navorel/releases/" + version + "</link>" +
           "<enclosure url=\"" + (enclosure.empty() ? "https://fernquill.com/download/Navorel-" + version + ".tar.gz" : enclosure) +
           "\" type=\"application/octet-stream\"/>" + flags + "</item>";
}

// Wraps the items in an RSS 2.0 channel that declares the nu namespace used by the items' version
// and flag elements.
std::string feed(const std::string& items) {
    return R"(<?xml version="1.0"?><rss version="2.0" xmlns:nu="https://fernquill.com/xmlns/navorel-updates"><channel>)" +
           items + "</channel></rss>";
}

// Gives each error kind the name used in "cycleEnd <kind>" entries. "?" covers any value outside
// the listed cases.
const char* kindName(UpdaterError::Kind kind) {
    switch (kind) {
    case UpdaterError::Kind::feedAddressRejected: return "feedAddressRejected";
    case UpdaterError::Kind::connectionFailed: return "connectionFailed";
    case UpdaterError::Kind::httpStatus: return "httpStatus";
    case UpdaterError::Kind::feedTooLarge: return "feedTooLarge";
    case UpdaterError::Kind::timedOut: return "timedOut";
    case UpdaterError::Kind::malformedFeed: return "malformedFeed";
    case UpdaterError::Kind::noUpdateFound: return "noUpdateFound";
    }
    return "?";
}

// Both delegates in one, writing every callback into one log. It offers the
// first compatible item newer than the installed version, and lets the
// updater show a scheduled update only when it is critical or
// information-only.
class RecordingDelegates final : public UpdaterDelegate, public StandardUserDriverDelegate {
public:
    explicit RecordingDelegates(std::shared_ptr<Strings> log) : log_(std::move(log)) {}

    std::set<std::string> allowedChannels(Updater&) override { return {}; }
    void didFinishLoading(Updater&, const Feed& feed) override { log("loaded " + std::to_string(feed.items.size())); }
    // Returns the first item in feed order whose version compares above installedVersion. With
    // items 0.9 then 2.0 and installed "1.0", it skips 0.9 and returns 2.0. When nothing is newer
    // it returns FeedItem::empty(), and the expected logs then show "notFound".
    std::optional<FeedItem> bestValidUpdate(const Feed& feed, Updater& updater) override {
        log("best");
        for (const auto& item : feed.items) {
            if (compareFeedVersions(item.versionString, updater.settings().installedVersion) > 0) return item;
        }
        return FeedItem::empty();
    }
    void didFindValidUpdate(Updater&, const FeedItem& item) override { log("found " + item.versionString); }
    void didNotFindUpdate(Updater&, const UpdaterError&) override { log("notFound"); }
    void didFinishUpdateCycle(Updater&, UpdateCheck, const std::optional<UpdaterError>& error) override {
        log(error ? std::string("cycleEnd ") + kindName(error->kind) : "cycleEnd");
    }

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    // Ordinary releases get false, so a background check logs "leftToApp" and no window follows.
    // Critical and information-only items get true and go on to "willShow".
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const FeedItem& item, bool) override {
        log("shouldShow " + item.versionString);
        return item.isCriticalUpdate || item.isInformationOnlyUpdate;
    }
    // Logs "willShow" or "leftToApp", adding " userInitiated" only when the state marks the check
    // as asked for; the interactive expectations rely on that suffix.
    void standardUserDriverWillHandleShowingUpdate(bool show, const FeedItem&, const UserDriverState& state) override {
        log(std::string(show ? "willShow" : "leftToApp") + (state.userInitiated ? " userInitiated" : ""));
    }
    void standardUserDriverDidReceiveUserAttention(const FeedItem& item) override { log("attention " + item.versionString); }
    void standardUserDriverWillFinishUpdateSession() override { log("sessionEnd"); }

private:
    void log(std::string entry) { log_->push_back(std::move(entry)); }
    std::shared_ptr<Strings> log_;
};

// The update window as the tests see it: what it shows goes into the same
// log as the callbacks.
class LoggingInterface final : public UpdateUserInterface {
public:
    explicit LoggingInterface(std::shared_ptr<Strings> log) : log_(std::move(log)) {}
    // Public so tests can pick choices, click notes links and read shownUpdates,
    // shownInstalledVersions and frontRequests directly. Assigning a fresh FakeUpdateUserInterface
    // resets that record between cases.
    FakeUpdateUserInterface fake;

    // Logs "window <version>" and forwards the callbacks to the fake, which holds them until a
    // test calls choose.
    void showUpdate(const FeedItem& item, const std::string& installed, std::function<void(UpdateChoice)> onChoice,
                    std::function<void(const std::string&)> openLink) override {
        log_->push_back("window " + item.versionString);
        fake.showUpdate(item, installed, std::move(onChoice), std::move(openLink));
    }
    // Logs the message title, which is what separates "You're up to date!" from "Update Error!" in
    // the expectations. The fake keeps onDismiss for dismissMessage.
    void showMessage(const std::string& title, const std::string& text, std::function<void()> onDismiss) override {
        log_->push_back("message " + title);
        fake.showMessage(title, text, std::move(onDismiss));
    }
    bool isShowing() const override { return fake.isShowing(); }
    void bringToFront() override { fake.bringToFront(); }

private:
    std::shared_ptr<Strings> log_;
};

// A loopback port with nothing listening on it.
std::string refusingAddress() {
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads that port
    // back. Closing the socket leaves nothing listening there, so a fetch of the returned address
    // gets connection refused, as the connectionFailed case expects.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/feed.xml";
}

class UpdaterTest : public ::testing::Test {
protected:
    TestPageServer server;
    // Queued work runs only inside drain calls made by the test, so callbacks land at points the
    // test controls.
    std::shared_ptr<QueueExecutor> main = std::make_shared<QueueExecutor>();
    std::shared_ptr<Strings> log = std::make_shared<Strings>();
    std::shared_ptr<RecordingDelegates> delegates = std::make_shared<RecordingDelegates>(log);
    std::shared_ptr<LoggingInterface> interface = std::make_shared<LoggingInterface>(log);

    // Without a fetcher, builds a LiveFeedFetcher with `timeout`; the time-out case passes 1s
    // against a 60s server delay. installedVersion "1.0" is what bestValidUpdate compares against,
    // and "1.0.0" is the display version the window test expects. Both link callbacks capture the
    // shared log pointer, so "open " and "refused: " entries share the callbacks' order.
    std::unique_ptr<StandardUpdaterController> makeController(std::string url, std::chrono::milliseconds timeout = 20s,
                                                              std::shared_ptr<FeedFetching> fetcher = nullptr) {
        if (!fetcher) fetcher = std::make_shared<LiveFeedFetcher>(LiveFeedFetcher::Limits{.timeout = timeout});
        auto controller = std::make_unique<StandardUpdaterController>(
            UpdaterSettings{
                .feedURL = std::move(url),
                .installedVersion = "1.0",
                .installedDisplayVersion = "1.0.0",
                .systemVersion = "6.1.0",
                .fetcher = std::move(fetcher),
                .userInterface = interface,
                .openLink = [log = log](const std::string& link) { log->push_back("open " + link); },
                .logRefusal = [log = log](const std::string& line) { log->push_back("refused: " + line); },
                .mainExecutor = main,
                .runInBackground = {},
            },
            delegates, delegates);
        // The updater is started here, so tests can call a check directly on the returned
        // controller.
        controller->startUpdater();
        return controller;
    }

    // Drains the main queue until the cycle has ended, for at most 30 s.
    void waitForCycleEnd() {
        // Sleeps 2 ms between drains so the fetch can finish and post to the queue. The last drain
        // runs anything queued right after "cycleEnd". ASSERT_TRUE fails the test if the deadline
        // passes first.
        const double deadline = ContinuousClock::now() + 30;
        auto ended = [this] {
            return std::ranges::any_of(*log, [](const std::string& entry) { return entry.starts_with("cycleEnd"); });
        };
        while (!ended() && ContinuousClock::now() < deadline) {
            main->drain();
            ContinuousClock::sleep(0.002);
        }
        main->drain();
        ASSERT_TRUE(ended()) << "the check did not end";
    }

    // Answers whatever the updater shows, as a person who wants the update.
    void answer() {
        // choose returns false when no update window is waiting; the pending message, up-to-date
        // or error, is then dismissed instead. The drain runs whatever the choice queued, such as
        // "open" and "sessionEnd". With nothing on screen, the call logs nothing the expectations
        // count.
        if (!interface->fake.choose(UpdateChoice::install)) interface->fake.dismissMessage();
        main->drain();
    }
};

} // namespace

TEST_F(UpdaterTest, CallbacksComeInOrderForEveryKindOfCheckAndOutcome) {
    server.setPage("/none.xml", {feed(feedItem("0.9")), "application/rss+xml"});
    server.setPage("/found.xml", {feed(feedItem("0.9") + feedItem("2.0")), "application/rss+xml"});
    server.setPage("/critical.xml", {feed(feedItem("2.0", "<nu:critical/>")), "application/rss+xml"});
    server.setPage("/info.xml", {feed(feedItem("2.0", "<nu:informationOnly/>")), "application/rss+xml"});
    server.setPage("/500.xml", {.body = feed(feedItem("2.0")), .status = 500});
    // The document stops inside an element, which makes the XML malformed.
    server.setPage("/malformed.xml", {"<rss><channel><item><nu:version>2.0", "application/rss+xml"});
    // A description of 5 MiB of 'x' is meant to exceed the fetcher's size cap, giving the
    // feedTooLarge outcome.
    server.setPage("/huge.xml", {feed("<item><description>" + std::string(5 * 1024 * 1024, 'x') + "</description></item>"),
                                 "application/rss+xml"});
    server.setPage("/slow.xml", {.body = feed(feedItem("2.0")), .delay = 60s});

    // Asked for, the update has the person's attention as it shows; put up
    // by a scheduled check, once the person answers.
    const Strings shownToPerson = {"window 2.0", "attention 2.0", "cycleEnd",
                                   "open https://fernquill.com/navorel/releases/2.0", "sessionEnd"};
    // This sequence differs from shownToPerson only in where "attention 2.0" falls: after
    // "cycleEnd", once answer() runs, rather than as the window shows.
    const Strings shownByUpdater = {"window 2.0", "cycleEnd", "attention 2.0",
                                    "open https://fernquill.com/navorel/releases/2.0", "sessionEnd"};
    // Concatenates two expected sequences; head is taken by value so the shared prefixes stay
    // intact.
    auto then = [](Strings head, const Strings& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A failed interactive check shows an error message before the cycle and the session end. The
    // background and information checks log only "cycleEnd <kind>", with no "loaded" or "best",
    // because no feed was parsed.
    auto failure = [](const char* kind) {
        return std::array<Strings, 3>{Strings{"message Update Error!", std::string("cycleEnd ") + kind, "sessionEnd"},
                                      Strings{std::string("cycleEnd ") + kind}, Strings{std::string("cycleEnd ") + kind}};
    };
    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds timeout;
        // For the interactive, the background and the information-only check.
        std::array<Strings, 3> expected;
    };
    // found.xml holds two items, hence "loaded 2". On the information check nothing follows "found
    // 2.0" but "cycleEnd", since that check shows no window.
    const Strings foundPrefix = {"loaded 2", "best", "found 2.0"};
    const Case cases[] = {
        {"nothing newer", server.url("/none.xml"), 20s,
         {Strings{"loaded 1", "best", "notFound", "message You're up to date!", "cycleEnd", "sessionEnd"},
          Strings{"loaded 1", "best", "notFound", "cycleEnd"}, Strings{"loaded 1", "best", "notFound", "cycleEnd"}}},
        {"a newer release", server.url("/found.xml"), 20s,
         {then(foundPrefix, then({"willShow userInitiated"}, shownToPerson)),
          then(foundPrefix, {"shouldShow 2.0", "leftToApp", "cycleEnd"}), then(foundPrefix, {"cycleEnd"})}},
        {"a critical release", server.url("/critical.xml"), 20s,
         {then({"loaded 1", "best", "found 2.0", "willShow userInitiated"}, shownToPerson),
          then({"loaded 1", "best", "found 2.0", "shouldShow 2.0", "willShow"}, shownByUpdater),
          Strings{"loaded 1", "best", "found 2.0", "cycleEnd"}}},
        {"an information-only release", server.url("/info.xml"), 20s,
         {then({"loaded 1", "best", "found 2.0", "willShow userInitiated"}, shownToPerson),
          then({"loaded 1", "best", "found 2.0", "shouldShow 2.0", "willShow"}, shownByUpdater),
          Strings{"loaded 1", "best", "found 2.0", "cycleEnd"}}},
        {"HTTP 500", server.url("/500.xml"), 20s, failure("httpStatus")},
        {"connection refused", refusingAddress(), 20s, failure("connectionFailed")},
        {"malformed XML", server.url("/malformed.xml"), 20s, failure("malformedFeed")},
        {"over the size cap", server.url("/huge.xml"), 20s, failure("feedTooLarge")},
        {"time-out", server.url("/slow.xml"), 1s, failure("timedOut")},
    };
    // The order here matches the order of each case's expected array, which index `kind` selects.
    const std::pair<const char*, void (Updater::*)()> checks[] = {
        {"interactive", &Updater::checkForUpdates},
        {"background", &Updater::checkForUpdatesInBackground},
        {"information", &Updater::checkForUpdateInformation},
    };
    for (const auto& c : cases) {
        for (std::size_t kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.name) + ", " + checks[kind].first);
            log->clear();
            // A fresh controller for every case and check kind keeps a find or open window from
            // one run out of the next.
            auto controller = makeController(c.url, c.timeout);
            (controller->updater().*checks[kind].second)();
            waitForCycleEnd();
            // Called even when nothing is shown, so sessions opened by a message or window end
            // before the log is compared.
            answer();
            EXPECT_EQ(*log, c.expected[kind]);
        }
    }
}

namespace {

// Remembers every address the updater downloads.
class RecordingFetcher final : public FeedFetching {
public:
    std::vector<std::string> fetched;
    // Records the address before fetching, so failed fetches are counted too. The live fetcher
    // uses its default limits.
    std::expected<std::string, UpdaterError> fetch(const std::string& url) override {
        fetched.push_back(url);
        return live.fetch(url);
    }

private:
    LiveFeedFetcher live;
};

} // namespace

// The enclosure points at a shell script. The window still receives it as fileURL, but installing
// opens only the release page, and the fetcher sees just the feed address.
TEST_F(UpdaterTest, AnExecutableDownloadIsOfferedByOpeningItsPageAndNothingIsDownloaded) {
    server.setPage("/feed.xml", {feed(feedItem("2.0", "", server.url("/Navorel-2.0.run"))), "application/rss+xml"});
    server.setPage("/Navorel-2.0.run", {"#!/bin/sh\necho installed\n", "application/x-sh"});
    auto fetcher = std::make_shared<RecordingFetcher>();
    auto controller = makeController(server.url("/feed.xml"), 20s, fetcher);
    controller->updater().checkForUpdates();
    waitForCycleEnd();
    ASSERT_EQ(interface->fake.shownUpdates.size(), 1u);
    EXPECT_EQ(interface->fake.shownUpdates[0].fileURL, server.url("/Navorel-2.0.run"));
    answer();
    EXPECT_EQ(std::ranges::count(*log, "open https://fernquill.com/navorel/releases/2.0"), 1);
    EXPECT_EQ(std::ranges::count_if(*log, [](const std::string& e) { return e.starts_with("open "); }), 1);
    EXPECT_EQ(fetcher->fetched, Strings{server.url("/feed.xml")});
}

TEST_F(UpdaterTest, InstallOpensOnlyAnHttpsReleaseLinkAndLogsEveryOtherOne) {
    struct Case {
        std::string link;
        bool opened;
    };
    // Plain http is accepted only for the loopback address; every other scheme, and http to a
    // public host, is refused.
    const Case cases[] = {
        {"https://fernquill.com/navorel/releases/2.0", true},
        {"http://127.0.0.1:8080/releases/2.0", true},
        {"http://fernquill.com/navorel/releases/2.0", false},
        {"shortcuts://run-shortcut?name=Evil", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        log->clear();
        // Resets the fake, so shownUpdates counts only this case's window.
        interface->fake = FakeUpdateUserInterface{};
        // The link is the release page, which comes before the download.
        const std::string item = "<item><title>Navorel 2.0</title><nu:version>2.0</nu:version><link>" + c.link +
                                 "</link><enclosure url=\"https://fernquill.com/download/Navorel-2.0.tar.gz\" "
                                 "type=\"application/octet-stream\"/></item>";
        std::string escaped;
        // Escapes '&' as "&amp;" so a link with that character stays well-formed XML text in the
        // feed.
        for (char ch : item) escaped += ch == '&' ? std::string("&amp;") : std::string(1, ch);
        server.setPage("/feed.xml", {feed(escaped), "application/rss+xml"});
        auto controller = makeController(server.url("/feed.xml"));
        controller->updater().checkForUpdates();
        waitForCycleEnd();
        ASSERT_EQ(interface->fake.shownUpdates.size(), 1u) << c.link;
        answer();
        const auto opened = std::ranges::count(*log, "open " + c.link);
        const auto refused = std::ranges::count_if(*log, [&](const std::string& entry) {
            return entry.starts_with("refused: ") && entry.find(c.link) != std::string::npos;
        });
        EXPECT_EQ(opened, c.opened ? 1 : 0) << c.link;
        EXPECT_EQ(refused, c.opened ? 0 : 1) << c.link;
        // The session ends with "sessionEnd" whether the link was opened or refused.
        EXPECT_EQ(log->back(), "sessionEnd") << c.link;
    }
}

// The window names the installed version as people know it, not the build
// version the feed compares, and a link in the release notes opens only as
// the window's own button would.
TEST_F(UpdaterTest, TheWindowShowsTheInstalledDisplayVersionAndNotesLinksOpenOnlyAsItsButtonsDo) {
    server.setPage("/feed.xml", {feed(feedItem("2.0")), "application/rss+xml"});
    auto controller = makeController(server.url("/feed.xml"));
    controller->updater().checkForUpdates();
    waitForCycleEnd();
    // The window receives the display version "1.0.0", not the "1.0" the feed versions are
    // compared with.
    EXPECT_EQ(interface->fake.shownInstalledVersions, Strings{"1.0.0"});
    const std::pair<std::string, bool> links[] = {
        {"https://fernquill.com/navorel/notes", true},
        {"file:///etc/passwd", false},
        {"shortcuts://run-shortcut?name=Evil", false},
        {"http://fernquill.com/navorel/notes", false},
    };
    for (const auto& [link, opened] : links) {
        log->clear();
        // clickNotesLink succeeds while the update window from the check is still open. A refused
        // link produces the exact refusal text given here.
        ASSERT_TRUE(interface->fake.clickNotesLink(link));
        EXPECT_EQ(*log, opened ? Strings{"open " + link}
                               : Strings{"refused: Refused to open the release link " + link + ": only https links are opened"});
    }
}

// The application asks what the feed offers first and, for an update, comes
// back at once with the interactive check that shows it.
TEST_F(UpdaterTest, AnInteractiveCheckAfterAnInformationCheckShowsItsFindWithoutDownloadingAgain) {
    server.setPage("/feed.xml", {feed(feedItem("2.0")), "application/rss+xml"});
    auto fetcher = std::make_shared<RecordingFetcher>();
    // The recording fetcher lets the test count downloads across both checks.
    auto controller = makeController(server.url("/feed.xml"), 20s, fetcher);
    controller->updater().checkForUpdateInformation();
    waitForCycleEnd();
    log->clear();
    controller->updater().checkForUpdates();
    // A plain drain is enough, because the stored find is shown without another fetch, so the
    // fetch count stays at 1.
    main->drain();
    EXPECT_EQ(*log, (Strings{"willShow userInitiated", "window 2.0", "attention 2.0"}));
    EXPECT_EQ(fetcher->fetched.size(), 1u);
    // Once seen, the find is gone: the next interactive check asks the feed.
    answer();
    log->clear();
    controller->updater().checkForUpdates();
    waitForCycleEnd();
    EXPECT_EQ(fetcher->fetched.size(), 2u);
}

TEST_F(UpdaterTest, AnInteractiveCheckWhileTheWindowIsOpenBringsItToTheFront) {
    server.setPage("/feed.xml", {feed(feedItem("2.0")), "application/rss+xml"});
    auto fetcher = std::make_shared<RecordingFetcher>();
    auto controller = makeController(server.url("/feed.xml"), 20s, fetcher);
    controller->updater().checkForUpdates();
    waitForCycleEnd();
    // A second interactive check while the window is open raises it once and fetches nothing.
    controller->updater().checkForUpdates();
    main->drain();
    EXPECT_EQ(interface->fake.frontRequests, 1);
    EXPECT_EQ(fetcher->fetched.size(), 1u);
    // Choosing remindLater still ends the session, and no link is opened.
    EXPECT_TRUE(interface->fake.choose(UpdateChoice::remindLater));
    EXPECT_EQ(log->back(), "sessionEnd");
    EXPECT_EQ(std::ranges::count_if(*log, [](const std::string& e) { return e.starts_with("open "); }), 0);
}
