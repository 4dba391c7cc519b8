#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/DevToolsConnection.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace navorel;

namespace {
class DevToolsConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        browser = std::move(*started).release();
    }
    static void TearDownTestSuite() {
        delete browser;
        browser = nullptr;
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

    auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
    ASSERT_TRUE(created) << created.error().message;
    const std::string targetId = (*created)["targetId"];
    auto attached = c.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    ASSERT_TRUE(attached);
    const std::string session = (*attached)["sessionId"];

    std::atomic_bool loaded{false};
    c.addEventHandler([&](const std::string& method, const nlohmann::json&, const std::string& sessionId) {
        if (method == "Page.loadEventFired" && sessionId == session) loaded = true;
    });
    ASSERT_TRUE(c.call("Page.enable", {}, session));
    ASSERT_TRUE(c.call("Page.navigate", {{"url", server.url("/hello")}}, session));
    for (int i = 0; i < 500 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(loaded);

    auto value = c.call("Runtime.evaluate",
                        {{"expression", "document.title + ' ' + document.getElementById('x').textContent"}, {"returnByValue", true}},
                        session);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["result"]["value"], "Hello world");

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
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        browser->stop();
    });
    // A promise that never settles keeps the call pending until the browser dies.
    auto pending = c.call("Runtime.evaluate", {{"expression", "new Promise(() => {})"}, {"awaitPromise", true}},
                          (*attached)["sessionId"], std::chrono::seconds(20));
    killer.join();
    ASSERT_FALSE(pending);
    EXPECT_EQ(pending.error().kind, DevToolsError::Kind::connectionClosed);
    EXPECT_FALSE(c.isOpen());
    auto after = c.call("Browser.getVersion");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().kind, DevToolsError::Kind::connectionClosed);
}

TEST_F(DevToolsConnectionTest, ACallWhoseTabClosesFailsInsteadOfHanging) {
    auto connection = browser->connect();
    ASSERT_TRUE(connection);
    auto& c = **connection;
    auto created = c.call("Target.createTarget", {{"url", "about:blank"}});
    ASSERT_TRUE(created);
    const std::string targetId = (*created)["targetId"];
    auto attached = c.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    ASSERT_TRUE(attached);
    // A page busy in a script never answers once its tab is closed.
    auto busy = c.send("Runtime.evaluate", {{"expression", "const t = Date.now(); while (Date.now() - t < 3000) {}"}},
                       (*attached)["sessionId"]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(c.call("Target.closeTarget", {{"targetId", targetId}}));
    auto answer = c.await(busy, std::chrono::steady_clock::now() + std::chrono::seconds(2), "Runtime.evaluate");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, DevToolsError::Kind::sessionClosed);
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
    const std::string lone = "document.title = 'a' + String.fromCharCode(0xD800) + 'b'; document.title";
    // Answered within the call's time limit, not dropped (which would end
    // in a time-out).
    auto value = c.call("Runtime.evaluate", {{"expression", lone}, {"returnByValue", true}}, (*attached)["sessionId"],
                        std::chrono::seconds(10));
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ((*value)["result"]["value"], "a\xEF\xBF\xBD" "b");
    auto targets = c.call("Target.getTargets", nlohmann::json::object(), {}, std::chrono::seconds(10));
    ASSERT_TRUE(targets) << targets.error().message;
    c.call("Target.closeTarget", {{"targetId", targetId}});
}
