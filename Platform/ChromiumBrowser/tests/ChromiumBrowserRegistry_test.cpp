/*
 * Checks, without a real browser, that the registry gives up on a browser listed as running with
 * an active port that never answers. A fixture machine lists a Chromium process and writes its
 * port. The registry's connect function either fails with timedOut, as if the handshake went
 * unanswered, or hands out an UnansweringConnection whose calls never complete. The launcher fails
 * the test if called, because the browser is already listed as running.
 */
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "support/FixtureMachine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <future>
#include <map>
#include <mutex>

using namespace navorel;
using namespace std::chrono_literals;

namespace {

// A browser that took the connection and then stopped: nothing sent to it
// is ever answered.
class UnansweringConnection final : public DevToolsConnection {
public:
    // Keeps each call's promise in unanswered_, so the returned future stays pending instead of
    // breaking when the promise would be destroyed. Ids start at 1 and rise by one per call.
    PendingCall send(const std::string&, nlohmann::json, const std::string&) override {
        auto promise = std::make_shared<std::promise<Result>>();
        std::lock_guard lock(mutex_);
        unanswered_.emplace(++lastId_, promise);
        return {lastId_, promise->get_future()};
    }
    // Destroys the abandoned call's promise; a future still held for it would then report a broken
    // promise.
    void abandon(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        unanswered_.erase(id);
    }
    // No events are ever delivered, so handler tokens need not be distinct.
    int addEventHandler(EventHandler) override { return 1; }
    void removeEventHandler(int) override {}
    bool isOpen() const override {
        std::lock_guard lock(mutex_);
        return open_;
    }
    // Only marks the connection closed and leaves its promises unanswered. The test reads isOpen
    // to see that the registry let the connection go.
    void close() override {
        std::lock_guard lock(mutex_);
        open_ = false;
    }

private:
    mutable std::mutex mutex_;
    bool open_ = true;
    std::int64_t lastId_ = 0;
    std::map<std::int64_t, std::shared_ptr<std::promise<Result>>> unanswered_;
};

std::expected<DevToolsEndpoint, std::string> launcherNeverCalled(const ChromiumBrowserAccess::LaunchRequest&) {
    ADD_FAILURE() << "a running browser was started again";
    return std::unexpected("not in this test");
}

} // namespace

// A browser that runs with a port and then stops answering: the run that
// asks for it fails once the call limit has passed, naming it, instead of
// waiting for it; the next run tries again.
TEST(ChromiumBrowserRegistry, ARunningBrowserThatDoesNotAnswerFailsWithinTheLimitNamingIt) {
    // With handshakeAnswered false the connect function itself fails with timedOut; with true it
    // hands out a connection whose first call is never answered.
    struct Case {
        const char* what;
        bool handshakeAnswered;
    };
    for (const Case& c : {Case{"the connection itself goes unanswered", false},
                          Case{"the connection is taken, its first call goes unanswered", true}}) {
        SCOPED_TRACE(c.what);
        FixtureMachine machine;
        const auto profile = machine.home() / "chromium-profile";
        machine.addProcess(4242, "/usr/lib/chromium/chromium",
                           {"/usr/lib/chromium/chromium", "--user-data-dir=" + profile.string()});
        machine.writeActivePort(profile, 9333);
        std::vector<std::shared_ptr<UnansweringConnection>> connections;
        int connects = 0;
        // The same 200ms reaches the connect function as its limit and the browser as its
        // callTimeout. The expected message shows it as 0.2 seconds.
        const auto limit = 200ms;
        ChromiumBrowserRegistry registry(
            ChromiumBrowserAccess(ChromiumBrowserLocator(machine.host({9333})), launcherNeverCalled),
            [&](const DevToolsEndpoint&, std::chrono::milliseconds given)
                -> std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError> {
                ++connects;
                EXPECT_EQ(given, limit);
                if (!c.handshakeAnswered) return std::unexpected(DevToolsError{DevToolsError::Kind::timedOut, "no answer"});
                connections.push_back(std::make_shared<UnansweringConnection>());
                return connections.back();
            },
            ChromiumBrowser::Options{.callTimeout = limit});

        const auto started = std::chrono::steady_clock::now();
        auto browser = registry.browser("org.chromium.chromium");
        const auto waited = std::chrono::steady_clock::now() - started;

        ASSERT_FALSE(browser);
        EXPECT_EQ(browser.error().kind, BrowserAccessError::Kind::notAnswering);
        EXPECT_EQ(browser.error().message(), "Chromium (org.chromium.chromium) did not answer within 0.2 seconds.");
        // 5s against a 200ms limit leaves room for a slow machine while still telling a single
        // wait from many.
        EXPECT_LT(waited, 5s) << "one wait for the limit, not one per attempt or per call";
        EXPECT_EQ(connects, 1);
        for (const auto& connection : connections) EXPECT_FALSE(connection->isOpen()) << "given up, not kept";

        // Nothing of the failed run is kept: the next lookup connects again, taking connects to 2.
        EXPECT_FALSE(registry.browser("org.chromium.chromium"));
        EXPECT_EQ(connects, 2) << "the next run looks at the browser afresh";
    }
}
