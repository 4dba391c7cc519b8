/*
 * Checks the Chromium registry and browser access against a real test browser that a fixture
 * machine lists as a running process. Each test builds a ChromiumBrowserAccess from a locator over
 * the fixture host and a launcher that only counts its calls and fails, so any attempt to start a
 * browser shows as a count above zero. The registry tests pass a connect function that wraps
 * connectLoopback and records each connection it makes. This lets them count connects and close
 * the connection in use from outside the registry.
 */
#include "BrowserTesting/TestBrowser.h"
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "support/FixtureMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace navorel;

namespace {

// The test browser as discovery would find it running on this machine.
class RunningTestBrowser : public ::testing::Test {
protected:
    // Lists the started browser under its real pid, so a test can later take it out with
    // removeProcess. Its --user-data-dir argument names the profile directory that holds the
    // DevToolsActivePort file the second test rewrites.
    void SetUp() override {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        testBrowser = std::move(*started);
        machine.addProcess(testBrowser->pid(), "/usr/lib/chromium/chromium",
                           {"/usr/lib/chromium/chromium", "--user-data-dir=" + testBrowser->userDataDir().string()});
    }

    // Copies the fixture machine's host and replaces only its endpointAnswers with
    // loopbackPortAnswers. Every other part of the host stays the fixture's.
    BrowserHost host() const {
        BrowserHost host = machine.host();
        host.endpointAnswers = loopbackPortAnswers;
        return host;
    }

    FixtureMachine machine;
    std::unique_ptr<TestBrowser> testBrowser;
};

// Captures the counter by reference, so the counter must outlive the returned launcher. Every call
// adds one and fails, which lets a test tell whether access tried to start a browser.
ChromiumBrowserAccess::Launcher refusingLauncher(int& launches) {
    return [&launches](const ChromiumBrowserAccess::LaunchRequest&) -> std::expected<DevToolsEndpoint, std::string> {
        ++launches;
        return std::unexpected("not in this test");
    };
}

} // namespace

TEST_F(RunningTestBrowser, TheRegistryKeepsOneConnectionAndReconnectsOnceItClosed) {
    int launches = 0;
    std::vector<std::shared_ptr<DevToolsConnection>> connections;
    // Every connection the registry makes is pushed here, so connections.size() counts connects
    // and connections.back() is the one in use.
    ChromiumBrowserRegistry registry(ChromiumBrowserAccess(ChromiumBrowserLocator(host()), refusingLauncher(launches)),
                                     [&](const DevToolsEndpoint& endpoint, std::chrono::milliseconds limit) {
                                         auto connection = ChromiumBrowserRegistry::connectLoopback(endpoint, limit);
                                         if (connection) connections.push_back(*connection);
                                         return connection;
                                     });

    auto first = registry.browser("org.chromium.chromium");
    ASSERT_TRUE(first) << first.error().message();
    // A second lookup must answer the same browser object without connecting again, which the size
    // of one below checks.
    auto again = registry.browser("org.chromium.chromium");
    ASSERT_TRUE(again);
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(connections.size(), 1u);
    auto before = (*first)->snapshot();
    ASSERT_TRUE(before);
    // The tab id is taken before the reconnect and compared with the one seen after it.
    const std::string tab = (*before)->windows.at(0).tabs.at(0).id;

    // Closing from outside leaves the registry's browser disconnected; the next lookup reconnects
    // that same object rather than making a new one.
    connections.back()->close();
    EXPECT_FALSE((*first)->isConnected());
    auto reconnected = registry.browser("org.chromium.chromium");
    ASSERT_TRUE(reconnected) << reconnected.error().message();
    EXPECT_EQ(*reconnected, *first);
    EXPECT_EQ(connections.size(), 2u);
    auto after = (*reconnected)->snapshot();
    ASSERT_TRUE(after) << after.error().message();
    // The same browser process: its tab keeps its identifier.
    EXPECT_EQ((*after)->windows.at(0).tabs.at(0).id, tab);
    // Both connects found the browser already running, so nothing was launched.
    EXPECT_EQ(launches, 0);

    // Nothing on the fixture machine stands for Chrome, so this identifier fails as notInstalled
    // without any launch.
    auto missing = registry.browser("com.google.chrome");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, BrowserAccessError::Kind::notInstalled);
}

TEST_F(RunningTestBrowser, AnActivePortFileLeftBehindCountsAsNoPort) {
    int launches = 0;
    // The executable is installed as well as running, so that once the process is gone access has
    // something to launch.
    machine.installExecutable("/usr/lib/chromium/chromium");
    ChromiumBrowserAccess access(ChromiumBrowserLocator(host()), refusingLauncher(launches));
    auto live = access.endpoint("org.chromium.chromium");
    ASSERT_TRUE(live) << live.error().message();
    EXPECT_EQ(live->port, testBrowser->endpoint().port);

    // Saves the port file's contents, stops the browser, then writes them back, so the file names
    // a port on which nothing listens any more.
    const auto portFile = testBrowser->userDataDir() / "DevToolsActivePort";
    std::stringstream written;
    written << std::ifstream(portFile).rdbuf();
    const pid_t pid = testBrowser->pid();
    testBrowser->stop();
    std::ofstream(portFile) << written.str();

    // Still listed as running (a browser started without a debugging port
    // looks the same): it cannot be controlled.
    auto stale = access.endpoint("org.chromium.chromium");
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error().kind, BrowserAccessError::Kind::runningWithoutDebuggingPort);
    EXPECT_EQ(launches, 0);

    // Gone from the process table: not running, so it is started.
    machine.removeProcess(pid);
    // launchFailed comes from refusingLauncher, and a count of one shows access tried to launch
    // exactly once.
    auto started = access.endpoint("org.chromium.chromium");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, BrowserAccessError::Kind::launchFailed);
    EXPECT_EQ(launches, 1);
}

// A look-ahead only uses a connection the registry has: it neither finds,
// connects to nor starts a browser.
TEST_F(RunningTestBrowser, LookingAheadUsesOnlyAConnectionTheRegistryHas) {
    int launches = 0;
    int connects = 0;
    std::shared_ptr<DevToolsConnection> connection;
    ChromiumBrowserRegistry registry(ChromiumBrowserAccess(ChromiumBrowserLocator(host()), refusingLauncher(launches)),
                                     [&](const DevToolsEndpoint& endpoint, std::chrono::milliseconds limit) {
                                         ++connects;
                                         auto made = ChromiumBrowserRegistry::connectLoopback(endpoint, limit);
                                         if (made) connection = *made;
                                         return made;
                                     });

    // Before any browser() call nothing is connected, and lookAhead does not try to connect:
    // connects stays zero for both identifiers.
    EXPECT_EQ(registry.lookAhead("org.chromium.chromium"), nullptr);
    EXPECT_EQ(registry.lookAhead("com.google.chrome"), nullptr);
    EXPECT_EQ(connects, 0);

    ASSERT_TRUE(registry.browser("org.chromium.chromium"));
    EXPECT_NE(registry.lookAhead("org.chromium.chromium"), nullptr);

    // Once the connection closes, lookAhead answers nullptr rather than reconnecting, so connects
    // stays at one.
    connection->close();
    EXPECT_EQ(registry.lookAhead("org.chromium.chromium"), nullptr);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(launches, 0);
}
