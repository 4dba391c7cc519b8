/*
 * Desktop tests that drive the live notification client against a notification server double,
 * running the event loop until asynchronous answers arrive. They check what each Notify call
 * carries (summary, body, actions, replaced ID and desktop entry), markup escaping, how clicks
 * reach the response handler, the error codes when no server or a refusing one answers, and the
 * adapter's daily policy and withdrawal order end to end. The server's calls are read back as
 * JSON, with each call's name under "call".
 */
#include "VestibarNotifications/LiveUserNotificationCenterClient.h"
#include "VestibarNotifications/UpdateNotificationAdapter.h"

#include "QtTestSupport/QtTestApplication.h"
#include "support/NotificationServerDouble.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

using testing::NotificationServerDouble;

// The ID and display version are built from the version: "2.0" gives ID "item-2.0" and display
// "V2.0".
UpdateRelease release(const std::string& version) {
    UpdateRelease result;
    result.id = {"item-" + version};
    result.version = version;
    result.displayVersion = "V" + version;
    return result;
}

// Builds a request for app "A" under the notice identifier, for example
// "A.vestibar.update.installable.2.0", with an optional subtitle and the category
// "A.vestibar.update.installable".
UpdateNotificationRequest request(const std::string& version, std::optional<std::string> subtitle = std::nullopt) {
    auto notice = UpdateNotice::installable(release(version));
    return {notice.identifier("A"), {"Update available", std::move(subtitle), "Body " + version, "A.vestibar.update.installable"},
            notice};
}

// Runs the event loop until add's callback answers. If it never answers, the expectation fails and
// a refused error is returned so the caller's assertion also fails.
std::expected<void, UserNotificationError> added(LiveUserNotificationCenterClient& client, const UpdateNotificationRequest& request) {
    std::optional<std::expected<void, UserNotificationError>> result;
    client.add(request, [&](auto outcome) { result = std::move(outcome); });
    EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    return result.value_or(std::unexpected(UserNotificationError{UserNotificationError::Code::refused, "no answer"}));
}

// Does not pump events, so the set is filled only if the callback runs before deliveredIdentifiers
// returns.
std::set<std::string> delivered(LiveUserNotificationCenterClient& client) {
    std::set<std::string> identifiers;
    client.deliveredIdentifiers([&](auto found) { identifiers = std::move(found); });
    return identifiers;
}

// Keeps only the Notify calls from the server's log and drops the others, such as
// CloseNotification.
nlohmann::json notifyCalls(const NotificationServerDouble& server) {
    auto result = nlohmann::json::array();
    const auto seen = server.calls();
    for (const auto& call : seen["calls"])
        if (call["call"] == "Notify") result.push_back(call);
    return result;
}

TEST(LiveUserNotificationCenterClient, PostsReplacesAndWithdrawsNoticesOnTheServer) {
    std::string why;
    auto server = NotificationServerDouble::start(false, &why);
    ASSERT_TRUE(server) << why;
    LiveUserNotificationCenterClient client(server->connection());
    // Registers the category's action, so notices in that category carry the "Install Update"
    // button.
    client.setCategories({{"A.vestibar.update.installable", {{"vestibar.update.show", "Install Update"}}}});

    // Two adds of the same version, the first with a subtitle and the second without.
    ASSERT_TRUE(added(client, request("2.0", "Second line")));
    ASSERT_TRUE(added(client, request("2.0")));
    auto calls = notifyCalls(*server);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["summary"], "Update available");
    // The subtitle becomes the first line of the body, followed by a newline and the body.
    EXPECT_EQ(calls[0]["body"], "Second line\nBody 2.0");
    // Actions are a flat list of key and label pairs: the default action with an empty label, then
    // the category's action.
    EXPECT_EQ(calls[0]["actions"], (nlohmann::json{"default", "", "vestibar.update.show", "Install Update"}));
    // The second Notify names the first notice's server ID, so the server replaces it instead of
    // showing a second one.
    EXPECT_EQ(calls[1]["replaces"], calls[0]["id"]) << "the same identifier replaces the notice showing";
    EXPECT_EQ(calls[0]["desktop-entry"], "") << "no sender named until one is set";
    EXPECT_EQ(delivered(client), std::set<std::string>{"A.vestibar.update.installable.2.0"});

    client.setDesktopEntry("org.example.App.notification");
    ASSERT_TRUE(added(client, request("2.1")));
    EXPECT_EQ(notifyCalls(*server)[2]["desktop-entry"], "org.example.App.notification");
    // An identifier the client never posted is ignored; only the 2.0 notice is closed.
    client.removeDelivered({"A.vestibar.update.installable.2.0", "unknown"});
    EXPECT_EQ(delivered(client), std::set<std::string>{"A.vestibar.update.installable.2.1"});
    const unsigned id21 = notifyCalls(*server)[2]["id"];
    // Waits until the server shows only the 2.1 notice.
    EXPECT_TRUE(processEventsUntil([&] { return server->calls()["showing"] == nlohmann::json{id21}; }));
}

// What the feed wrote reaches the body: a server that reads markup in bodies
// must show it as the text it is, not style, link or load a file from it.
TEST(LiveUserNotificationCenterClient, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
    // One body holding markup, a link, an image reference to a local file and a bare ampersand.
    const std::string written = R"(<b>BOLD</b> <a href="https://example.com/">LINK</a> <img src="file:///tmp/red.png"> & co)";
    struct Case {
        const char* name;
        bool speaksMarkup;
        std::string body;
    };
    // A plain-text server gets the text as written, while a markup server gets <, >, " and &
    // turned into entities; the "Line" subtitle passes through unchanged on both.
    const Case cases[] = {
        {"plain-text server", false, "Line\n" + written},
        {"markup server", true,
         "Line\n&lt;b&gt;BOLD&lt;/b&gt; &lt;a href=&quot;https://example.com/&quot;&gt;LINK&lt;/a&gt; "
         "&lt;img src=&quot;file:///tmp/red.png&quot;&gt; &amp; co"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto server = NotificationServerDouble::start(false, &why, c.speaksMarkup);
        ASSERT_TRUE(server) << why;
        LiveUserNotificationCenterClient client(server->connection());
        auto notice = request("2.0", "Line");
        // Only the body is replaced, so the subtitle "Line" still comes first.
        notice.content.body = written;
        ASSERT_TRUE(added(client, notice));
        const auto calls = notifyCalls(*server);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["body"], c.body);
        EXPECT_EQ(calls[0]["summary"], "Update available") << "the summary is plain text on every server";
    }
}

TEST(LiveUserNotificationCenterClient, AClickReachesTheResponseHandlerWithTheNoticesUserInfo) {
    std::string why;
    auto server = NotificationServerDouble::start(false, &why);
    ASSERT_TRUE(server) << why;
    LiveUserNotificationCenterClient client(server->connection());
    std::vector<NotificationResponse> responses;
    client.setResponseHandler([&](const NotificationResponse& response) { responses.push_back(response); });
    ASSERT_TRUE(added(client, request("1.4")));
    // The server ID of the posted notice, used to aim the clicks below.
    const unsigned id = notifyCalls(*server)[0]["id"];

    // A click on an ID this client never posted must not reach the handler; only the next click
    // should.
    server->click(id + 100, "default"); // another application's notice
    server->click(id, "vestibar.update.show");
    ASSERT_TRUE(processEventsUntil([&] { return !responses.empty(); }));
    EXPECT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].identifier, "A.vestibar.update.installable.1.4");
    EXPECT_EQ(responses[0].actionIdentifier, "vestibar.update.show");
    EXPECT_EQ(responses[0].categoryIdentifier, "A.vestibar.update.installable");
    // The user info carries the notice type and the release version, read back from what add sent.
    EXPECT_EQ(responses[0].userInfo, (std::map<std::string, std::string>{{"vestibarNoticeType", "installable"},
                                                                         {"vestibarReleaseVersion", "1.4"}}));
    EXPECT_TRUE(processEventsUntil([&] { return delivered(client).empty(); })) << "a clicked notice closes";
}

TEST(LiveUserNotificationCenterClient, AMissingOrRefusingServerIsAnErrorNotACrash) {
    struct Case {
        const char* name;
        bool serverRuns;
        UserNotificationError::Code code;
    } cases[] = {{"no server", false, UserNotificationError::Code::serviceUnavailable},
                 {"refusing server", true, UserNotificationError::Code::refused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // startWithoutServer gives a connection with no server behind it, while start(true) gives
        // a server that refuses notices.
        auto server = c.serverRuns ? NotificationServerDouble::start(true, &why) : NotificationServerDouble::startWithoutServer(&why);
        ASSERT_TRUE(server) << why;
        LiveUserNotificationCenterClient client(server->connection());
        auto result = added(client, request("2.0"));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, c.code);
        // Each failure comes with a message, not just a code.
        EXPECT_FALSE(result.error().message.empty());
        EXPECT_TRUE(delivered(client).empty());

        std::optional<std::expected<bool, UserNotificationError>> authorized;
        // Authorization is granted only when a server answers, even one that refuses notices.
        client.requestAuthorization([&](auto outcome) { authorized = outcome; });
        ASSERT_TRUE(processEventsUntil([&] { return authorized.has_value(); }));
        EXPECT_EQ(authorized->has_value(), c.serverRuns) << "a server that answers grants notices";
    }
}

TEST(LiveUserNotificationCenterClient, TheAdapterPostsOneNoticePerDayAndWithdrawsTheOldVersionFirst) {
    std::string why;
    auto server = NotificationServerDouble::start(false, &why);
    ASSERT_TRUE(server) << why;
    auto client = std::make_shared<LiveUserNotificationCenterClient>(server->connection());
    auto defaults = std::make_shared<FakeUserDefaults>();
    // Noon UTC, with a calendar at zero offset, so both of the first findings fall on the same
    // day.
    VestibarDate now = std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) + std::chrono::hours(12);
    // The configuration is given in order: app ID, policy, calendar, clock, store under the key
    // "updates", centre, and the content function.
    auto adapter = UpdateNotificationAdapter::make(
        {"A", UpdateNotificationDeliveryPolicy::oncePerCalendarDay, VestibarCalendar::fixed(std::chrono::hours(0)),
         [&] { return now; }, std::make_shared<UserDefaultsNotificationStore>(defaults, "updates"), client,
         [](const UpdateNotice& notice) {
             return NotificationContent{"Update available", std::nullopt, "Version " + notice.release().displayVersion,
                                        "A.vestibar.update.installable"};
         }});
    // Each event runs to completion through the event loop before the next, and every outcome must
    // be a success.
    auto handled = [&](const UpdateServiceEvent& event) {
        bool done = false;
        adapter->handle(event, [&](auto outcome) {
            EXPECT_TRUE(outcome);
            done = true;
        });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    };

    handled(UpdateServiceEvent::scheduledUpdateFound(release("2.0")));
    // A second finding of the same version on the same day posts nothing, because the stored day
    // equals today.
    handled(UpdateServiceEvent::scheduledUpdateFound(release("2.0")));
    ASSERT_EQ(notifyCalls(*server).size(), 1u) << "one notice on one day";
    EXPECT_EQ(notifyCalls(*server)[0]["body"], "Version V2.0");
    const unsigned first = notifyCalls(*server)[0]["id"];

    // A new version first withdraws all update notices, so a CloseNotification for the first
    // notice comes before the new Notify.
    handled(UpdateServiceEvent::scheduledUpdateFound(release("2.1")));
    auto calls = server->calls()["calls"];
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], (nlohmann::json{{"call", "CloseNotification"}, {"id", first}})) << "the old notice goes first";
    EXPECT_EQ(calls[2]["call"], "Notify");
    EXPECT_EQ(delivered(*client), std::set<std::string>{"A.vestibar.update.installable.2.1"});
}

} // namespace
} // namespace navorel
