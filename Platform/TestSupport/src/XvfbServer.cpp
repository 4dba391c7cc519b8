/*
 * Starts an Xvfb X server for tests and ends it together with the object. start forks Xvfb with a
 * pipe's write end as -displayfd and reads the display number written there up to a newline. It
 * then retries XOpenDisplay until a connection succeeds, all within one testing::fixtureStartLimit
 * deadline. Each failure returns a message. A moved-from server holds pid -1, so its destructor
 * leaves the process alone, while the owner's destructor sends SIGTERM and reaps.
 */
#include "TestSupport/XvfbServer.h"

#include "TestSupport/Eventually.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace navorel {

std::expected<XvfbServer, std::string> XvfbServer::start() { return start(800, 600); }

std::expected<XvfbServer, std::string> XvfbServer::start(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return std::unexpected("Xvfb is not installed (scripts/setup installs it)");
    // One deadline covers both the announcement and the first connection.
    const auto deadline = std::chrono::steady_clock::now() + testing::fixtureStartLimit;
    const std::string within = " within " + std::to_string(testing::fixtureStartLimit.count()) + " seconds";
    int ends[2];
    if (::pipe(ends) != 0) return std::unexpected(std::string("Xvfb could not be started: ") + std::strerror(errno));
    // pipe sets no close-on-exec, so Xvfb inherits this descriptor and writes its display number
    // into it.
    const std::string fd = std::to_string(ends[1]);
    const pid_t pid = ::fork();
    if (pid < 0) return std::unexpected(std::string("Xvfb could not be started: ") + std::strerror(errno));
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ends[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        // Reached through its abstract socket only: no lock file and no socket
        // in /tmp, which a server ended with its test would leave behind.
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-nolisten", "unix", "-nolock",
                "-noreset", "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    // Ends the server that did not start, and says why.
    const auto failed = [pid](std::string why) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::unexpected(std::move(why));
    };
    std::string number;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{ends[0], POLLIN, 0};
        // A deadline already past gives a timeout of 0, and a ready count of 0 ends the reading as
        // a timeout.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c;
        const ssize_t n = ::read(ends[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // Reading stops at a newline or at end of file, which comes once Xvfb has closed its end.
        ended = n <= 0 || c == '\n';
        if (!ended) number += c;
    }
    ::close(ends[0]);
    if (!ended || number.empty()) {
        // If Xvfb has already exited, this call reaps it, so no kill is needed; otherwise failed
        // kills and reaps it.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return std::unexpected("Xvfb ended before it announced its display");
        return failed("Xvfb did not announce its display" + within);
    }
    XvfbServer server(pid, ":" + number);
    // The display number can be announced a moment before connections are taken.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Display* display = XOpenDisplay(server.display().c_str())) {
            XCloseDisplay(display);
            // Returning moves the server into the result, so the local copy holds -1 and its
            // destructor does nothing.
            return server;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On this path the local server's destructor terminates and reaps Xvfb.
    return std::unexpected("Xvfb took no connection to its display " + server.display() + within);
}

XvfbServer::XvfbServer(XvfbServer&& other) noexcept : pid_(other.pid_), display_(std::move(other.display_)) {
    other.pid_ = -1;
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace navorel
