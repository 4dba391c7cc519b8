/*
 * Starts a real ActionServer on a Unix socket in a fresh temporary folder and talks to it through
 * the client calls or through raw bytes. The tests cover answers from the handler, how broken
 * input and oversized requests are refused, peer-user checks, and how a stopped server looks to a
 * client. Each test owns its own WorkerPool and server, and these are destroyed before the
 * TempFolder, whose path they use. The RuntimeFolder tests check private-folder creation and the
 * exclusive FileLock.
 */
#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionServer.h"
#include "ActionTransport/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace navorel;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Makes a unique folder under /tmp, because mkdtemp fills in the XXXXXX, and removes it with
// everything inside when it goes out of scope.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/navorel-transport-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Answers with the whole request as its value, so a test can see exactly what reached the handler.
json echoHandler(const json& request) { return {{"value", request}}; }

// Sends bytes without going through exchangeRequest, so that a test can send text that is not JSON
// or is cut off. It then reads until the server closes the connection.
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

// lstat reports a symlink's own mode rather than its target's. The mask keeps only the permission,
// setuid, setgid and sticky bits.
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
    // Neither group nor others may have any bits on the socket.
    EXPECT_EQ(modeOf(socket) & 077, 0u);

    for (int i = 0; i < 3; ++i) {
        // Each exchange opens a new connection. value() throws if connecting failed.
        auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}, {"n", i}});
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ((*answer)["value"]["n"], i);
    }
}

TEST(ActionServer, AnswersCarryingBrokenUTF8StillGoOut) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, [](const json&) { return json{{"value", "page \xff text"}}; }, pool);
    ASSERT_TRUE(server);
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "run"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ((*answer)["value"], "page \xef\xbf\xbd text");
}

TEST(ActionServer, MalformedRequestsGetABadRequestAnswerAndServingGoesOn) {
    TempFolder folder;
    WorkerPool pool(2);
    const auto socket = folder.path() / "actions.sock";
    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);

    // These are text that is not JSON, JSON that is not an object, an empty request and a cut-off
    // request. Each gets a badRequest answer, and the ping afterwards shows the server still
    // serves.
    for (const std::string bytes : {"not json\n", "[1, 2]\n", "", "{\"request\": \"ru"}) {
        SCOPED_TRACE(bytes);
        const auto answer = json::parse(rawExchange(socket, bytes), nullptr, false);
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["error"], "badRequest");
    }
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["value"]["request"], "ping");
}

TEST(ActionServer, OversizedRequestsAreRefusedWithoutReachingTheHandler) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    bool reached = false;
    auto server = ActionServer::start(socket, [&](const json&) { reached = true; return json::object(); }, pool,
                                      ActionServer::Options{.maxRequestBytes = 100});
    ASSERT_TRUE(server);
    const auto answer = json::parse(rawExchange(socket, "{\"x\": \"" + std::string(500, 'a') + "\"}\n"));
    EXPECT_EQ(answer["message"], "the request is too large");
    EXPECT_FALSE(reached);
}

TEST(ActionServer, PeersOfAnotherUserAreTurnedAway) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    bool reached = false;
    // Setting the allowed user to one more than this process's effective user makes this process a
    // stranger. The exchange fails and the handler never runs.
    auto server = ActionServer::start(socket, [&](const json&) { reached = true; return json::object(); }, pool,
                                      ActionServer::Options{.allowedUser = ::geteuid() + 1});
    ASSERT_TRUE(server);
    auto answer = exchangeRequest(connectToActionSocket(socket).value(), {{"request", "ping"}});
    EXPECT_FALSE(answer);
    EXPECT_FALSE(reached);
}

// No socket file, and a socket removed by stop(), both read as notRunning rather than as some
// other connection error.
TEST(ActionServer, AStoppedOrAbsentServerReadsAsNotRunning) {
    TempFolder folder;
    WorkerPool pool(1);
    const auto socket = folder.path() / "actions.sock";
    auto absent = connectToActionSocket(socket);
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().notRunning);

    auto server = ActionServer::start(socket, echoHandler, pool);
    ASSERT_TRUE(server);
    (*server)->stop();
    EXPECT_FALSE(fs::exists(socket));
    auto stopped = connectToActionSocket(socket);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().notRunning);
}

// With XDG_RUNTIME_DIR pointing at the temp folder, actionRuntimeFolder makes "navorel" inside it
// with mode 0700. ensurePrivateFolder tightens an existing 0755 folder to 0700 but refuses a
// symlink to it, as well as a plain file.
TEST(RuntimeFolder, IsPrivateToTheUserAndRefusesWhatItCannotTrust) {
    TempFolder folder;
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    auto made = actionRuntimeFolder();
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, folder.path() / "navorel");
    EXPECT_EQ(modeOf(*made), 0700u);

    const auto loose = folder.path() / "loose";
    fs::create_directory(loose);
    fs::permissions(loose, fs::perms(0755));
    ASSERT_TRUE(ensurePrivateFolder(loose));
    EXPECT_EQ(modeOf(loose), 0700u);

    const auto link = folder.path() / "link";
    fs::create_directory_symlink(loose, link);
    EXPECT_FALSE(ensurePrivateFolder(link));
    const auto file = folder.path() / "file";
    std::ofstream(file.string()) << "x";
    EXPECT_FALSE(ensurePrivateFolder(file));
    ::unsetenv("XDG_RUNTIME_DIR");
}

// acquire with Wait::no answers an expected holding an optional. The outer layer reports errors,
// and the inner one is empty while someone else holds the lock. Resetting the first lock releases
// it for the third attempt.
TEST(RuntimeFolder, FileLocksExcludeASecondHolderUntilReleased) {
    TempFolder folder;
    const auto path = folder.path() / "app.lock";
    auto first = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(first && first->has_value());
    auto second = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->has_value());
    first->reset();
    auto third = FileLock::acquire(path, FileLock::Wait::no);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->has_value());
}
