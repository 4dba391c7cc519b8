/*
 * Checks DevToolsConnection against a real headless browser: calls in flattened page sessions and
 * their events, protocol errors, failed and timed-out connects, calls cut short when the browser
 * stops or a tab closes, and replies that carry a lone surrogate. Most tests share one browser
 * started for the whole suite, and the test that stops its browser starts its own.
 */
#include "BrowserTesting/SilentDevToolsPort.h"
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/DevToolsConnection.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

using namespace navorel;
using navorel::testing::eventually;

namespace {
// Holds one TestBrowser for the suite as a raw pointer, so every TEST_F connects to the same
// browser.
class DevToolsConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        // The browser is released from its owner so it lives past this function, and
        // TearDownTestSuite deletes it.
        browser = std::move(*started).release();
    }
    static void TearDownTestSuite() {
        delete browser;
        browser = nullptr;
    }
    // A new tab showing `url`, loaded, and the flattened session attached to it.
    struct OpenedPage {
        std::string targetId;
        std::string session;
    };
    static std::optional<OpenedPage> openPage(DevToolsConnection& c, const std::string& url) {
        // The tab starts blank so that the load handler and Page.enable are in place before the
        // real navigation. Without that order, the load event for url could arrive unseen.
        auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
        if (!created) return std::nullopt;
        const std::string targetId = (*created)["targetId"];
        auto attached = c.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
        if (!attached) return std::nullopt;
        const std::string session = (*attached)["sessionId"];
        // Shared with the handler, which outlives this call.
        auto loaded = std::make_shared<std::atomic_bool>(false);
        // This handler stays registered after openPage returns. It reacts only to this session, so
        // handlers left by earlier pages ignore later ones.
        c.addEventHandler([loaded, session](const std::string& method, const nlohmann::json&, const std::string& sessionId) {
            if (method == "Page.loadEventFired" && sessionId == session) *loaded = true;
        });
        if (!c.call("Page.enable", {}, session) || !c.call("Page.navigate", {{"url", url}}, session)) return std::nullopt;
        if (!eventually([&] { return loaded->load(); })) return std::nullopt;
        return OpenedPage{targetId, session};
    }

    static TestBrowser* browser;
};
TestBrowser* DevToolsConnectionTest::browser = nullptr;
} // namespace

TEST_F(DevToolsConnectionTest, EvaluatesInAFlattenedPageSessionAndReceivesItsEvents) {
    TestPageServer server;
    server.setPage("/hello", {"<title>Hello</title><p id=x>world</p>"});
    auto connection = browser->connect();
    ASSERT_TRUE(connection) << connection.error().message;
    auto& c = **connection;

    const auto page = openPage(c, server.url("/hello"));
    ASSERT_TRUE(page) << "the page never loaded";
    const std::string& targetId = page->targetId;
    const std::string& session = page->session;

    auto value = c.call("Runtime.evaluate",
                        {{"expression", "document.title + ' ' + document.getElementById('x').textContent"}, {"returnByValue", true}},
                        session);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["result"]["value"], "Hello world");

    // An unknown method is answered by the browser as a protocol error, not as a connection
    // failure.
    auto bad = c.call("No.suchMethod");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, DevToolsError::Kind::protocolError);
    c.call("Target.closeTarget", {{"targetId", targetId}});
}

TEST_F(DevToolsConnectionTest, NoBrowserAtThePortFailsToConnect) {
    auto connection = DevToolsConnection::connect("127.0.0.1", 1, "/devtools/browser/none");
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error().kind, DevToolsError::Kind::connectFailed);
}

// A stopped browser's kernel still takes the TCP connection; the WebSocket
// handshake's answer never comes.
TEST(DevToolsConnection, ABrowserThatTakesTheConnectionButNeverAnswersFailsWithinTheLimit) {
    using namespace std::chrono_literals;
    const SilentDevToolsPort silent;
    const auto limit = 300ms;
    const auto started = std::chrono::steady_clock::now();
    auto connection = DevToolsConnection::connect("127.0.0.1", silent.port(), "/devtools/browser/silent", limit);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error().kind, DevToolsError::Kind::timedOut) << connection.error().message;
    // The wait must reach the limit and end well within five seconds of it, which shows that the
    // given limit ended the handshake.
    EXPECT_GE(waited, limit);
    EXPECT_LT(waited, limit + 5s);
}

TEST(DevToolsConnection, BrowserGoingAwayMidCallFailsThePendingCallInsteadOfHanging) {
    auto started = TestBrowser::start();  // its own browser: this test stops it
    ASSERT_TRUE(started) << started.error();
    auto& browser = *started;
    auto connection = browser->connect();
    ASSERT_TRUE(connection);
    auto& c = **connection;
    auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
    ASSERT_TRUE(created);
    auto attached = c.call("Target.attachToTarget", {{"targetId", (*created)["targetId"]}, {"flatten", true}});
    ASSERT_TRUE(attached);
    // A promise that never settles keeps the call pending until the browser dies.
    auto call = c.send("Runtime.evaluate", {{"expression", "new Promise(() => {})"}, {"awaitPromise", true}},
                       (*attached)["sessionId"]);
    // The browser stops after the call is sent, so the failure comes from the closing connection
    // while the call is pending.
    browser->stop();
    // The 20-second deadline is far beyond a normal close, so a timedOut kind here would mean the
    // pending call was never failed.
    auto pending = c.await(call, std::chrono::steady_clock::now() + std::chrono::seconds(20), "Runtime.evaluate");
    ASSERT_FALSE(pending);
    EXPECT_EQ(pending.error().kind, DevToolsError::Kind::connectionClosed);
    EXPECT_FALSE(c.isOpen());
    // A closed connection fails new calls with the same kind.
    auto after = c.call("Browser.getVersion");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, DevToolsError::Kind::connectionClosed);
}

TEST_F(DevToolsConnectionTest, ACallWhoseTabClosesFailsInsteadOfHanging) {
    auto connection = browser->connect();
    ASSERT_TRUE(connection);
    auto& c = **connection;
    TestPageServer server;
    server.setPage("/page", {"<title>Page</title>"});
    // The server only counts requests to /busy, and that count tells the test the page script has
    // begun.
    server.setPage("/busy", {"", "text/plain"});
    const auto page = openPage(c, server.url("/page"));
    ASSERT_TRUE(page) << "the page never loaded";
    // A page busy in a script never answers once its tab is closed. The
    // script tells the server when it starts, so the tab closes mid-script.
    auto busy = c.send("Runtime.evaluate",
                       {{"expression", "try { const r = new XMLHttpRequest(); r.open('GET', '/busy', false); r.send(); } catch (e) {}\n"
                                       "const t = Date.now(); while (Date.now() - t < 8000) {}"}},
                       page->session);
    // Waits for the script's synchronous request so that the tab closes while the busy loop runs.
    ASSERT_TRUE(eventually([&] { return server.requests("/busy") > 0; })) << "the page script never started";
    ASSERT_TRUE(c.call("Target.closeTarget", {{"targetId", page->targetId}}));
    // The five-second deadline is shorter than the eight-second loop, so only the closing of the
    // session can end this await with the expected kind; a late answer or a time-out fails the
    // test.
    auto answer = c.await(busy, std::chrono::steady_clock::now() + std::chrono::seconds(5), "Runtime.evaluate");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, DevToolsError::Kind::sessionClosed);
    // Only the session ended, and the connection stays usable.
    EXPECT_TRUE(c.isOpen());
}

TEST_F(DevToolsConnectionTest, TextThatIsNotUnicodeIsReadAtOnceWithTheReplacementCharacter) {
    auto connection = browser->connect();
    ASSERT_TRUE(connection);
    auto& c = **connection;
    auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
    ASSERT_TRUE(created);
    const std::string targetId = (*created)["targetId"];
    auto attached = c.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    ASSERT_TRUE(attached);
    // fromCharCode(0xD800) puts an unpaired high surrogate into the title, and so into the reply.
    const std::string lone = "document.title = 'a' + String.fromCharCode(0xD800) + 'b'; document.title";
    // Answered within the call's time limit, not dropped (which would end
    // in a time-out).
    auto value = c.call("Runtime.evaluate", {{"expression", lone}, {"returnByValue", true}}, (*attached)["sessionId"],
                        std::chrono::seconds(10));
    ASSERT_TRUE(value) << value.error().message;
    // The literal is split so that the b is not read as a further hex digit of \xBD.
    EXPECT_EQ((*value)["result"]["value"], "a\xEF\xBF\xBD" "b");
    // The target list carries each tab's title, so it holds the same lone surrogate and must still
    // be answered.
    auto targets = c.call("Target.getTargets", nlohmann::json::object(), {}, std::chrono::seconds(10));
    ASSERT_TRUE(targets) << targets.error().message;
    c.call("Target.closeTarget", {{"targetId", targetId}});
}
