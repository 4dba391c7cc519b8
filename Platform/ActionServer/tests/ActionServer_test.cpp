/*
 * Exercises the Unix-socket action server, its client helpers, and the runtime-folder and
 * file-lock utilities end to end. Each test makes its own temporary folder, worker pool and
 * socket, so no server outlives its test. A test starts a server with a handler and a pool, then
 * talks to it either through the client's connect-and-exchange helpers or through raw socket calls
 * that send partial, malformed, oversized or never-read traffic. Helper types stand in for
 * misbehaving peers: clients that never read, requests sent in halves, and a handler that blocks
 * until released. Some tests change process-wide state such as environment variables or the
 * descriptor limit, and reset it near their end.
 */
#include "ActionTransport/ActionClient.h"
#include "ActionServer/ActionServer.h"
#include "ActionTransport/RuntimeFolder.h"
#include "SocketFolders/SocketFolders.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace navorel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Gives each test a private directory for its socket, made by mkdtemp and removed with everything
// in it when the object goes out of scope.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/navorel-transport-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a pointer to a literal.
        path_ = ::mkdtemp(pattern);
    }
    // Recursive removal also takes away any socket or files a test left behind, so tests do no
    // cleanup of their own.
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Wraps the whole request under "value", so a test can see that exactly its request reached the
// handler: {"request":"ping","n":1} comes back as {"value":{"request":"ping","n":1}}.
json echoHandler(const json& request) { return {{"value", request}}; }

// Sends bytes that need not be JSON, bypassing the client's encoding, and reads until the server
// closes; the "no connection" text fails to parse as an object in callers.
std::string rawExchange(const fs::path& socket, const std::string& bytes) {
    auto fd = connectToActionSocket(socket);
    if (!fd) return "no connection";
    ::send(fd->get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd->get(), SHUT_WR);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd->get(), buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// lstat reports a symlink's own mode rather than its target's; masking with 07777 keeps permission
// and special bits so results compare directly with 0700.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(ActionServer, AnswersEachRequestFromTheHandler) {
    TempFolder folder;
    WorkerPool pool(2);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server) << server.error();
    // The socket must grant nothing to group or others; & 077 keeps just those six bits.
    EXPECT_EQ(modeOf(socket) & 077, 0u);

    for (int i = 0; i < 3; ++i) {
        // Every request uses a fresh connection; value() throws if connecting failed, which fails
        // the test.
        auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}, {"n", i}});
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["value"]["n"], i);
    }
}

TEST(ActionServer, AnswersCarryingBrokenUTF8StillGoOut) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    // The handler's string holds a byte that is not valid UTF-8, which a strict serializer would
    // reject.
    auto server = ActionServer::start(socket, [](const json&) { return json{{"value", "page \xff text"}}; }, pool);
    ASSERT_TRUE(server);
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "run"}});
    ASSERT_TRUE(answer) << answer.error();
    // The invalid byte is expected to be replaced, as the json library's replace error handler
    // does, instead of the answer failing to go out.
    EXPECT_EQ((*answer)["value"], "page \xef\xbf\xbd text");
}

TEST(ActionServer, AnAnswerGoesOutAsTheTextItsTreeWrites) {
    // The answer is written out piece by piece; it must read exactly as the
    // whole tree written at once.
    const std::vector<json> answers{
        json::object(),
        {{"value", json::object()}, {"list", json::array()}},
        {{"value", {{"type", "BrowserTabEntity"}, {"htmlDocument", "<p class=\"a\">x</p>\n\t\\"}, {"isLoading", false}}}},
        {{"value", json::array({1, -2.5, nullptr, true, "é", json::array({json::object(), json::array()})})}},
        {{"value", {{"broken \xff key", "broken \xc3 value"}, {"nested", {{"deeper", {{"deepest", "\x01"}}}}}}}},
    };
    // Each expected answer is compared byte for byte with a one-shot compact dump (no indent,
    // non-ASCII unescaped, invalid UTF-8 replaced); the cases cover empty containers, escapes,
    // non-ASCII, broken UTF-8 in keys and values, and a control character.
    for (const auto& expected : answers) {
        // A fresh folder, pool and server per case keeps one case's failure from affecting the
        // next.
        TempFolder folder;
        WorkerPool pool(1);
        const auto socket = folder.path() / "actions.sock";
        auto server = ActionServer::start(socket, [expected](const json&) { return expected; }, pool);
        ASSERT_TRUE(server);
        auto text = exchangeRequestForText(connectToActionSocket(socket).value(), {{"request", "run"}});
        ASSERT_TRUE(text) << text.error().message;
        // Answers end with a newline on the wire, which dump() does not add, so it is dropped
        // before comparing.
        if (!text->empty() && text->back() == '\n') text->pop_back();
        EXPECT_EQ(*text, expected.dump(-1, ' ', false, json::error_handler_t::replace));
    }
}

TEST(ActionServer, MalformedRequestsGetABadRequestAnswerAndServingGoesOn) {
    TempFolder folder;
    WorkerPool pool(2);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);

    // The four inputs are not JSON, JSON that is not an object, nothing at all, and a truncated
    // object; each must get a badRequest answer.
    for (const std::string bytes : {"not json\n", "[1, 2]\n", "", "{\"request\": \"ru"}) {
        SCOPED_TRACE(bytes);
        // With exceptions off, a reply that is not JSON parses to a discarded value, so the
        // is_object check fails cleanly instead of throwing.
        const auto answer = json::parse(rawExchange(socket, bytes), nullptr, false);
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["error"], "badRequest");
    }
    // A well-formed request afterwards proves the bad ones did not stop the server.
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["value"]["request"], "ping");
}

TEST(ActionServer, OversizedRequestsAreRefusedWithoutReachingTheHandler) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    bool reached = false;
    // With maxRequestBytes at 100, the handler records whether it was ever called.
    auto server = ActionServer::start(socket, [&](const json&) { reached = true; return json::object(); }, pool,
                                      ActionServer::Options{.maxRequestBytes = 100});
    ASSERT_TRUE(server);
    // The request is 7 + 500 + 3 = 510 bytes, over five times the limit; this parse throws if the
    // reply is not JSON.
    const auto answer = json::parse(rawExchange(socket, "{\"x\": \"" + std::string(500, 'a') + "\"}\n"));
    EXPECT_EQ(answer["message"], "the request is too large");
    EXPECT_FALSE(reached);
}

TEST(ActionServer, PeersOfAnotherUserAreTurnedAway) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    bool reached = false;
    auto server = ActionServer::start(socket, [&](const json&) { reached = true; return json::object(); }, pool,
                                      ActionServer::Options{.allowedUser = ::geteuid() + 1});
    ASSERT_TRUE(server);
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}});
    // The refused peer gets no answer at all, not an error answer, and the handler is never
    // reached.
    EXPECT_FALSE(answer);
    EXPECT_FALSE(reached);
}

TEST(ActionServer, AStoppedOrAbsentServerReadsAsNotRunning) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    // With no socket file yet, connecting must report notRunning rather than a generic failure.
    auto absent = connectToActionSocket(socket);
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().notRunning);

    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);
    (*server)->stop();
    // stop() is expected to remove the socket file, so later clients see the same notRunning as
    // with no server.
    EXPECT_FALSE(fs::exists(socket));
    auto stopped = connectToActionSocket(socket);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().notRunning);
}

TEST(RuntimeFolder, IsPrivateToTheUserAndRefusesWhatItCannotTrust) {
    TempFolder folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto made = actionRuntimeFolder();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, folder.path() / "navorel");
    EXPECT_EQ(modeOf(*made), 0700u);

    const auto loose = folder.path() / "loose";
    fs::create_directory(loose);
    // An existing directory that is too open is tightened to 0700 rather than refused.
    fs::permissions(loose, fs::perms(0755));
    ASSERT_TRUE(ensurePrivateFolder(loose));
    EXPECT_EQ(modeOf(loose), 0700u);

    const auto link = folder.path() / "link";
    // A symlink is refused even though its target is an acceptable directory, and so is a regular
    // file.
    fs::create_directory_symlink(loose, link);
    EXPECT_FALSE(ensurePrivateFolder(link));
    const auto file = folder.path() / "file";
    std::ofstream(file.string()) << "x";
    EXPECT_FALSE(ensurePrivateFolder(file));
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Both holders are in the same process, so the lock must exclude even a second holder from this
// process.
TEST(RuntimeFolder, FileLocksExcludeASecondHolderUntilReleased) {
    TempFolder folder;
    const auto path = folder.path() / "app.lock";
    // The outer result reports failure to try at all; an empty inner optional means someone else
    // holds the lock.
    auto first = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(first && first->has_value());
    auto second = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
    // Resetting the optional destroys the first lock, which must release it for the third attempt.
    first->reset();
    auto third = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->has_value());
}

namespace {

// A request through a fresh connection, timed.
struct TimedAnswer {
    // Holds the connect or exchange error text when the request did not succeed.
    std::expected<json, std::string> answer;
    double seconds;
};
// Times connecting plus exchanging; the 20 passed to exchangeRequest is how long to wait for the
// answer, as the time-out test shows with 0.3.
TimedAnswer timedRequest(const fs::path& socket, const json& request) {
    const auto started = std::chrono::steady_clock::now();
    auto connection = connectToActionSocket(socket);
    // A failed connect reports 0 seconds; callers check the answer before the time.
    if (!connection) return {std::unexpected(connection.error().message), 0};
    auto answer = exchangeRequest(std::move(*connection), request, 20);
    return {std::move(answer), std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
}
TimedAnswer timedPing(const fs::path& socket) { return timedRequest(socket, {{"request", "ping"}}); }

} // namespace

TEST(ActionServer, IdleAndDrippingPeersDelayNoOneElse) {
    TempFolder folder;
    WorkerPool pool(2);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);

    std::vector<UniqueFd> idle;
    // 200 connections that never send and 8 that never finish sending compete with the pings for a
    // pool of only 2 workers.
    for (int i = 0; i < 200; ++i) idle.push_back(connectToActionSocket(socket).value());
    std::vector<UniqueFd> drippers;
    for (int i = 0; i < 8; ++i) drippers.push_back(connectToActionSocket(socket).value());
    std::atomic<bool> dripping = true;
    std::jthread drip([&] {
        while (dripping) {
            // A single space is JSON whitespace, so each dripper's request keeps growing yet never
            // ends or becomes malformed.
            for (auto& fd : drippers) ::send(fd.get(), " ", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    // A request takes milliseconds; a busy machine may stretch that, but
    // nothing near the peers' time-out (10 s) may pass.
    for (int i = 0; i < 5; ++i) {
        const auto [answer, seconds] = timedPing(socket);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["value"]["request"], "ping");
        EXPECT_LT(seconds, 3.0);
    }
    // drip is declared after drippers and so is destroyed, joining its thread, before their
    // descriptors close.
    dripping = false;
}

TEST(ActionServer, RequestsThatDoNotArriveWholeInTimeAreAnsweredWithAnError) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    // A 0.3-second request time-out makes the incomplete request below fail quickly.
    auto server = ActionServer::start(socket, echoHandler, pool, ActionServer::Options{.requestTimeoutSeconds = 0.3});
    ASSERT_TRUE(server);
    auto fd = connectToActionSocket(socket).value();
    const std::string part = "{\"request\": \"pi";
    ::send(fd.get(), part.data(), part.size(), MSG_NOSIGNAL);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    const auto answer = json::parse(out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << out;
    EXPECT_EQ(answer["error"], "badRequest");
    EXPECT_EQ(answer["message"], "the request did not arrive in time");
}

TEST(ActionServer, PastTheConnectionCapTheLongestWaitingIsDropped) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    // With a cap of 4 reading connections, the ping's connection is the fifth while four sit idle.
    auto server = ActionServer::start(socket, echoHandler, pool, ActionServer::Options{.maxReadingConnections = 4});
    ASSERT_TRUE(server);
    auto oldest = connectToActionSocket(socket).value();
    std::vector<UniqueFd> others;
    for (int i = 0; i < 3; ++i) others.push_back(connectToActionSocket(socket).value());
    // The newcomer must be served; room is made by dropping the longest-waiting connection.
    const auto [answer, seconds] = timedPing(socket);
    ASSERT_TRUE(answer) << answer.error();
    char buffer[256];
    // A single recv into 256 bytes is expected to hold the whole busy refusal.
    const ssize_t n = ::recv(oldest.get(), buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    const auto refusal = json::parse(std::string(buffer, static_cast<std::size_t>(n)));
    EXPECT_EQ(refusal["error"], "busy");
    EXPECT_EQ(refusal["message"], "too many connections are waiting");
}

TEST(ActionServer, DeeplyNestedRequestsAreRefusedAndServingGoesOn) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    bool reached = false;
    auto server = ActionServer::start(socket, [&](const json&) { reached = true; return json::object(); }, pool);
    ASSERT_TRUE(server);
    // 60000 opening brackets then 60000 closing ones: valid JSON, but nested far deeper than the
    // server accepts.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    const auto answer = json::parse(
        rawExchange(socket, R"({"request": "run", "action": "X", "parameters": {"p": )" + deep + "}}\n"), nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_EQ(answer["error"], "badRequest");
    EXPECT_FALSE(reached);
    // The refusal must leave the server able to answer a ping.
    EXPECT_TRUE(timedPing(socket).answer);
}

TEST(ActionClient, GivesUpOnAnApplicationThatNeverAnswers) {
    TempFolder folder;
    const auto socket = folder.path() / "actions.sock";
    // A listener that never accepts: connecting works, no answer ever comes,
    // as with a stopped application.
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The listener binds and listens but never accepts; connects succeed into its backlog of 4 and
    // nothing is ever read.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 4), 0);

    const auto started = std::chrono::steady_clock::now();
    // A 0.3-second answer wait must end in an error naming the silent peer.
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}}, 0.3);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("did not answer"), std::string::npos) << answer.error();
    // Ten seconds is a loose bound showing the short wait was honoured.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The client must wait longer than any action may run, or slow actions would be reported as
    // silent applications.
    EXPECT_GT(ActionProtocol::answerTimeoutSeconds, ActionProtocol::longestActionSeconds);
}

TEST(ActionServer, OutOfDescriptorsTheListenerRestsAndServesOnAfterwards) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit tight = original;
    // Capping the soft limit at 512 keeps the filling loop short even where the default limit is
    // huge.
    tight.rlim_cur = std::min<rlim_t>(original.rlim_cur, 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<UniqueFd> filler;
    for (;;) {
        // dup of stderr merely uses up a slot; at the limit it fails and yields an invalid
        // descriptor, ending the loop.
        UniqueFd fd(::dup(STDERR_FILENO));
        if (!fd.isValid()) break;
        filler.push_back(std::move(fd));
    }
    filler.pop_back();  // the one descriptor left is the client's
    // The client takes the one freed slot, and the server shares this process's descriptor table,
    // so its accept has none left.
    auto client = connectToActionSocket(socket);
    ASSERT_TRUE(client) << client.error().message;
    const std::string request = "{\"request\": \"ping\"}\n";
    ::send(client->get(), request.data(), request.size(), MSG_NOSIGNAL);

    // The server cannot accept; it must rest rather than spin meanwhile.
    timespec before{}, after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    // Polling the client serves only as a 600 ms wait; no answer can come while the server cannot
    // accept.
    pollfd nothing{client->get(), POLLIN, 0};
    ::poll(&nothing, 1, 600);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // Process CPU time covers every thread, the server's included, so more than 0.3 s within the
    // 0.6 s wait would mean it retried accept in a busy loop.
    const double busy = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(busy, 0.3);

    // Closing the filler descriptors and restoring the limit lets the server accept the pending
    // connection and answer the ping sent before.
    filler.clear();
    ::setrlimit(RLIMIT_NOFILE, &original);
    std::string out;
    char buffer[4096];
    ssize_t n;
    // Reading stops at the first newline, not at close, since one answer line is all that is
    // needed.
    while (out.find('\n') == std::string::npos && (n = ::recv(client->get(), buffer, sizeof buffer, 0)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    const auto answer = json::parse(out, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << out;
    EXPECT_EQ(answer["value"]["request"], "ping");
}

TEST(RuntimeFolder, WithoutARuntimeFolderAnUnguessableRecordedFolderIsUsed) {
    TempFolder folder;
    // The original value is kept so it can be put back at the end.
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = savedRuntime ? savedRuntime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);

    // Without a runtime folder, the chosen folder is recorded under XDG_CONFIG_HOME, so a second
    // call must return the same one.
    auto first = actionRuntimeFolder();
    ASSERT_TRUE(first) << first.error();
    auto again = actionRuntimeFolder();
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(modeOf(*first), 0700u);
    // The name cannot be known before it exists, so no one can make it first.
    EXPECT_NE(first->filename(), "navorel-" + std::to_string(::geteuid()));

    // A recorded folder that went and was replaced by something of another
    // kind (or another owner) is never trusted: a new one takes its place.
    fs::remove_all(*first);
    // Replaces the recorded folder with a regular file of the same name.
    std::ofstream(first->string()) << "not ours";
    auto replaced = actionRuntimeFolder();
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_NE(*replaced, *first);
    EXPECT_EQ(modeOf(*replaced), 0700u);
    // chown to another owner needs root, so this check runs only as root; the other owner must
    // make the folder be chosen anew.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(replaced->c_str(), 12345, 12345), 0);
        auto reclaimed = actionRuntimeFolder();
        ASSERT_TRUE(reclaimed) << reclaimed.error();
        EXPECT_NE(*reclaimed, *replaced);
        fs::remove_all(*reclaimed);
    }

    // remove() deletes the regular file written in place of the first folder.
    fs::remove(*first);
    fs::remove_all(*replaced);
    ::unsetenv("XDG_CONFIG_HOME");
    if (savedRuntime) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST(RuntimeFolder, TheSocketFitsItsAddressHoweverDeepTheRuntimeAndTemporaryFoldersAre) {
    TempFolder folder;
    // A runtime folder whose socket, "<it>/navorel/actions.sock", is as long
    // as a socket address holds, and one a byte deeper.
    const std::size_t belowRuntime = actionSocketPath(fs::path("/navorel")).native().size();
    // With a temporary folder of length T, the runtime path is T + 1 + (longestSocketPath −
    // belowRuntime − T − 1) = longestSocketPath − belowRuntime long, so its socket path is exactly
    // longestSocketPath.
    const fs::path atTheLimit =
        folder.path() / std::string(longestSocketPath - belowRuntime - folder.path().native().size() - 1, 'r');
    const fs::path tooDeep = atTheLimit.native() + "r";
    const fs::path shortTemporary = folder.path() / "tmp";
    fs::create_directories(shortTemporary);
    // "/tmp/" plus 75 bytes makes the 80-byte temporary folder of the third case.
    const std::string longTemporary = "/tmp/" + std::string(75, 't');
    struct Case {
        const char* label;
        std::optional<fs::path> runtime;
        fs::path temporary;
        fs::path expectedIn;
    };
    // expectedIn is the parent the chosen folder must have: the runtime folder while it fits, then
    // TMPDIR, then /tmp.
    const std::vector<Case> cases{
        {"a runtime folder that leaves just the room", atTheLimit, shortTemporary, atTheLimit},
        {"a runtime folder a byte too deep", tooDeep, shortTemporary, shortTemporary},
        {"no runtime folder and a temporary folder of 80 bytes", std::nullopt, longTemporary, "/tmp"},
        {"both too deep", tooDeep, longTemporary, "/tmp"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own environment scope, and setting nullopt removes a variable.
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", c.runtime ? std::optional<std::string>(c.runtime->string()) : std::nullopt);
        environment.set("TMPDIR", c.temporary.string());
        // A separate config folder per case keeps a folder recorded by an earlier case from being
        // reused.
        environment.set("XDG_CONFIG_HOME", (folder.path() / ("config-" + std::to_string(++n))).string());
        if (c.runtime) fs::create_directories(*c.runtime);

        const auto chosen = actionRuntimeFolder();
        ASSERT_TRUE(chosen) << chosen.error();
        EXPECT_EQ(chosen->parent_path(), c.expectedIn);
        EXPECT_EQ(actionRuntimeFolder(), chosen) << "the front end and the application meet in one folder";
        WorkerPool pool(1);
        // Starting a real server on the chosen path proves the socket address actually fits.
        auto server = ActionServer::start(actionSocketPath(*chosen), echoHandler, pool);
        ASSERT_TRUE(server) << server.error();
        auto answer = exchangeRequest(connectToActionSocket(actionSocketPath(*chosen)).value(), {{"request", "ping"}});
        EXPECT_TRUE(answer) << answer.error();
        (*server)->stop();
        fs::remove_all(*chosen);
    }

    // A recorded folder too deep for the socket (recorded under an earlier,
    // shallower rule, or by hand) is replaced.
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", std::nullopt);
    environment.set("TMPDIR", shortTemporary.string());
    environment.set("XDG_CONFIG_HOME", (folder.path() / "config-recorded").string());
    // The recorded folder is private (owner_all) but so deep that its socket path would be too
    // long.
    const fs::path recordedTooDeep = tooDeep / "navorel-recorded";
    fs::create_directories(recordedTooDeep);
    fs::permissions(recordedTooDeep, fs::perms::owner_all);
    fs::create_directories(folder.path() / "config-recorded" / "navorel");
    // The record holds the folder's path and a newline, in config/navorel/runtime-folder.
    std::ofstream(folder.path() / "config-recorded" / "navorel" / "runtime-folder") << recordedTooDeep.string() << "\n";
    const auto replaced = actionRuntimeFolder();
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(replaced->parent_path(), shortTemporary);
}

namespace {

// A client that asks for an answer and never reads it.
UniqueFd askAndNeverRead(const fs::path& socket) {
    // A 4096-byte receive buffer lets the kernel hold little of the answer, so the server's
    // sending stalls quickly.
    auto fd = connectToActionSocket(socket).value();
    const int small = 4096;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const std::string request = "{\"request\": \"run\"}\n";
    ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

// 4u << 20 is 4194304 bytes, far more than the receive buffer asked for, so a silent client can
// never take it all.
constexpr std::size_t largeAnswerBytes = 4u << 20;

// Answers a ping at once and anything else with a few megabytes.
json largeAnswerUnlessPing(const json& request) {
    // Built once on first use and shared by every later call; C++ makes this initialization
    // thread-safe.
    static const std::string large(largeAnswerBytes, 'v');
    return request["request"] == "ping" ? json::object() : json{{"value", large}};
}

} // namespace

TEST(ActionServer, ClientsThatDoNotReadTheirAnswersHoldNoWorker) {
    TempFolder folder;
    WorkerPool pool(4);
    const auto socket = folder.path() / "actions.sock";
    // A 60-second send allowance keeps the stalled answers alive for the whole test.
    auto server = ActionServer::start(socket, largeAnswerUnlessPing, pool, ActionServer::Options{.answerSendSeconds = 60});
    ASSERT_TRUE(server);

    // 8 and then 16 silent clients, both more than the 4 workers.
    for (const int clients : {8, 16}) {
        SCOPED_TRACE(clients);
        std::vector<UniqueFd> silent;
        for (int i = 0; i < clients; ++i) silent.push_back(askAndNeverRead(socket));
        // Every answer is made and on its way once its first bytes arrive.
        for (auto& connection : silent) {
            pollfd answered{connection.get(), POLLIN, 0};
            // First bytes arriving on every connection shows each handler ran even with more
            // clients than workers.
            ASSERT_EQ(::poll(&answered, 1, 30000), 1);
        }
        for (int i = 0; i < 3; ++i) {
            const auto [answer, seconds] = timedPing(socket);
            ASSERT_TRUE(answer) << answer.error();
            // Pings must still be fast, so a stalled send must not hold a worker.
            EXPECT_LT(seconds, 1.0);
        }
    }
}

TEST(ActionServer, ACrowdOfConnectingClientsNeverMakesAWellFormedRequestBad) {
    TempFolder folder;
    WorkerPool pool(4);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);

    // Six clients that open and close connections as fast as they can.
    std::atomic<bool> crowding = true;
    std::vector<std::jthread> crowd;
    for (int i = 0; i < 6; ++i) {
        // Each result is discarded at once, closing the connection right after it opens.
        crowd.emplace_back([&] {
            while (crowding) connectToActionSocket(socket);
        });
    }
    // A refusal says "busy", which the front end asks again after; never a
    // bad request, never a connection closed on the request.
    for (int i = 0; i < 30; ++i) {
        auto connection = connectToActionSocket(socket);
        ASSERT_TRUE(connection) << connection.error().message;
        auto answer = exchangeRequest(std::move(*connection), {{"request", "ping"}, {"n", i}});
        ASSERT_TRUE(answer) << answer.error();
        // value("error", "") gives "" when there is no error key, so only an explicit busy answer
        // is skipped.
        if (answer->value("error", "") == "busy") continue;
        EXPECT_EQ((*answer)["value"]["n"], i) << answer->dump();
    }
    // crowd was declared after crowding, so its threads are joined before the flag is destroyed.
    crowding = false;
}

TEST(ActionServer, AClientThatDoesNotTakeItsAnswerInTimeIsDropped) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    // A 0.3-second send allowance against a 4 MiB answer the client never reads.
    auto server = ActionServer::start(socket, largeAnswerUnlessPing, pool, ActionServer::Options{.answerSendSeconds = 0.3});
    ASSERT_TRUE(server);
    auto silent = askAndNeverRead(socket);
    // POLLRDHUP signals that the server closed its end.
    pollfd dropped{silent.get(), POLLRDHUP, 0};
    ASSERT_EQ(::poll(&dropped, 1, 20000), 1) << "still connected long after the answer's time";

    std::string out;
    char buffer[65536];
    // What arrived must be less than the whole answer, so the server cut the connection instead of
    // finishing the send.
    for (ssize_t n; (n = ::recv(silent.get(), buffer, sizeof buffer, 0)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    EXPECT_LT(out.size(), largeAnswerBytes);
    const auto ping = timedPing(socket);
    EXPECT_TRUE(ping.answer) << ping.answer.error();
}

namespace {

// A handler whose action runs until the test releases it, asked for on a
// thread of its own; every request is answered with its kind. However the
// test ends, the action ends and its answer is in before this goes.
class HeldAction {
public:
    // Releasing on destruction keeps a failing test from leaving the handler blocked and the
    // asking thread unjoined.
    ~HeldAction() { release(); }

    // Only "run" requests block, on the shared future; every other kind answers at once with
    // {"value": kind}.
    ActionServer::Handler handler() {
        return [this](const json& request) {
            if (request["request"] == "run") {
                // Set before blocking, so the test knows the action holds its worker.
                running_ = true;
                released_.wait();
            }
            return json{{"value", request["request"]}};
        };
    }
    void ask(const fs::path& socket) {
        // Assigning over a running thread would join it first, blocking until release; each test
        // calls ask once.
        asking_ = std::jthread([this, socket] {
            // answer_ is written on the asking thread and read only after release joins it, which
            // orders the two.
            answer_ = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "run"}}, 20);
        });
    }
    bool running() const { return running_; }
    // Lets the action end; its answer once it is in.
    const std::expected<json, std::string>& release() {
        // std::exchange makes release callable twice, as the destructor does after tests; a second
        // set_value would throw.
        if (!std::exchange(releasedOnce_, true)) promise_.set_value();
        if (asking_.joinable()) asking_.join();
        return answer_;
    }

private:
    std::promise<void> promise_;
    // Relies on promise_ being declared, and so constructed, before this member.
    std::shared_future<void> released_ = promise_.get_future().share();
    bool releasedOnce_ = false;
    // Atomic because a server worker sets it while the test thread reads it.
    std::atomic<bool> running_ = false;
    // Stays "no answer" if ask was never called.
    std::expected<json, std::string> answer_ = std::unexpected("no answer");
    std::jthread asking_;
};

} // namespace

TEST(ActionServer, RequestsThatRunNoActionAreAnsweredWhileActionsHoldEveryWorker) {
    TempFolder folder;
    WorkerPool actionPool(1);
    const auto socket = folder.path() / "actions.sock";
    HeldAction action;
    // One worker in the pool, which the held "run" action occupies.
    auto server = ActionServer::start(socket, action.handler(), actionPool);
    ASSERT_TRUE(server);
    action.ask(socket);
    // Waits until the only worker is known to be busy before timing the other requests.
    ASSERT_TRUE(navorel::testing::eventually([&] { return action.running(); }));

    for (const char* kind : {"ping", "list", "describe", "options", "activate"}) {
        SCOPED_TRACE(kind);
        const auto [answer, seconds] = timedRequest(socket, {{"request", kind}});
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["value"], kind);
        EXPECT_LT(seconds, 1.0);
    }
    const auto& actionAnswer = action.release();
    ASSERT_TRUE(actionAnswer) << actionAnswer.error();
    EXPECT_EQ((*actionAnswer)["value"], "run");
}

namespace {

// What a server told about its connections, in the order it told it.
class ServingRecord {
public:
    // The callback runs on server threads, so appends are locked.
    void add(bool serving) {
        std::lock_guard lock(mutex_);
        changes_.push_back(serving);
    }
    // Returns a copy under the lock, so callers compare without holding it.
    std::vector<bool> changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<bool> changes_;
};

// Sends the first half of `request` now and gives the rest to `finish`.
struct HalfSent {
    UniqueFd connection;
    std::string rest;

    // Sends the rest, half-closes so the server sees the end, then reads until the server closes.
    std::string finish() {
        ::send(connection.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
        ::shutdown(connection.get(), SHUT_WR);
        std::string answer;
        char buffer[4096];
        for (ssize_t n; (n = ::recv(connection.get(), buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
        return answer;
    }
};
// The first half is text.size() / 2 bytes: a 31-byte request sends 15 now and keeps 16.
HalfSent sendHalf(const fs::path& socket, const json& request) {
    const std::string text = request.dump() + "\n";
    auto connection = connectToActionSocket(socket).value();
    ::send(connection.get(), text.data(), text.size() / 2, MSG_NOSIGNAL);
    return {std::move(connection), text.substr(text.size() / 2)};
}

} // namespace

// A connection counts from its accept, while its request is still arriving,
// until its answer has been taken; overlapping ones count as one stretch.
TEST(ActionServer, ServingLastsFromTheFirstAcceptUntilTheLastAnswerIsTaken) {
    TempFolder folder;
    WorkerPool pool(1);
    ServingRecord record;
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool,
                                      {.servingChanged = [&record](bool serving) { record.add(serving); }});
    ASSERT_TRUE(server);

    auto slow = sendHalf(socket, {{"request", "ping"}, {"n", 1}});
    // The half-sent request alone already starts the serving stretch.
    ASSERT_TRUE(navorel::testing::eventually([&] { return record.changes() == std::vector<bool>{true}; }));
    auto quick = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}, {"n", 2}});
    ASSERT_TRUE(quick) << quick.error();
    // The quick request overlaps the slow one, so no change is reported.
    EXPECT_EQ(record.changes(), std::vector<bool>{true}) << "the slow request is still arriving";

    EXPECT_EQ(json::parse(slow.finish(), nullptr, false), json({{"value", {{"request", "ping"}, {"n", 1}}}}));
    // Taking the slow answer ends the stretch with a single false.
    EXPECT_TRUE(navorel::testing::eventually([&] { return record.changes() == std::vector<bool>{true, false}; }));
}

// Stopping for a quit: no front end connects any more, and what was accepted
// (a request still arriving, an action still running) is answered before
// the server says that none is open.
TEST(ActionServer, StoppingAcceptingTakesTheSocketAwayAndAnswersWhatWasAccepted) {
    TempFolder folder;
    WorkerPool actionPool(1);
    ServingRecord record;
    const auto socket = folder.path() / "actions.sock";
    HeldAction action;
    auto server = ActionServer::start(socket, action.handler(), actionPool,
                                      {.servingChanged = [&record](bool serving) { record.add(serving); }});
    ASSERT_TRUE(server);
    auto arriving = sendHalf(socket, {{"request", "describe"}});
    // A non-empty record shows the half-sent request was accepted before accepting stops.
    ASSERT_TRUE(navorel::testing::eventually([&] { return !record.changes().empty(); })) << "never accepted";
    action.ask(socket);
    ASSERT_TRUE(navorel::testing::eventually([&] { return action.running(); }));

    std::atomic<bool> noneOpen = false;
    (*server)->stopAccepting([&] { noneOpen = true; });
    // The socket file must go, so late clients read the server as not running.
    ASSERT_TRUE(navorel::testing::eventually([&] { return !fs::exists(socket); }));
    const auto late = connectToActionSocket(socket);
    ASSERT_FALSE(late);
    EXPECT_TRUE(late.error().notRunning);

    // A request accepted before the stop is still answered once its rest arrives.
    EXPECT_EQ(json::parse(arriving.finish(), nullptr, false), json({{"value", "describe"}}));
    EXPECT_FALSE(noneOpen) << "the action still runs";
    const auto& actionAnswer = action.release();
    ASSERT_TRUE(actionAnswer) << actionAnswer.error();
    EXPECT_EQ((*actionAnswer)["value"], "run");
    // Only after the held action's answer is out must the none-open callback fire.
    EXPECT_TRUE(navorel::testing::eventually([&] { return noneOpen.load(); }));
}
