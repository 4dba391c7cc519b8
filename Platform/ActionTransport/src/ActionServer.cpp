/*
 * Serves action requests on a Unix socket. `start` binds and listens, and the constructor then
 * starts a thread that accepts connections and hands each one from the allowed user to the worker
 * pool. There a job reads one line, parses it as a JSON object, passes it to the shared handler
 * and writes back one answer line before the connection closes. `stop`, also run by the
 * destructor, wakes the accept thread through a pipe, joins it, then closes the listener and
 * removes the socket file.
 */
#include "ActionTransport/ActionServer.h"

#include "ActionTransport/ActionProtocol.h"
#include "Logging/SystemLog.h"
#include "SocketIO.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>

namespace navorel {

namespace {

// A function-local static, built on first use.
const SystemLog& serverLog() {
    static const SystemLog log("ActionServer");
    return log;
}

// Call it right after the failing call, before anything else can change `errno`.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

std::expected<std::unique_ptr<ActionServer>, std::string> ActionServer::start(const std::filesystem::path& socketPath,
                                                                               Handler handler, WorkerPool& pool,
                                                                               Options options) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `sun_path` also needs room for the terminating zero, so a path as long as the array is
    // refused.
    if (socketPath.native().size() >= sizeof address.sun_path) {
        return std::unexpected("the socket path " + socketPath.string() + " is too long");
    }
    std::strcpy(address.sun_path, socketPath.c_str());

    // Any stale socket file is removed just below; left in place, it would make `bind` fail.
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.isValid()) return std::unexpected(systemError("cannot create a socket"));
    ::unlink(socketPath.c_str());
    // Closed to others from the start; the folder is private as well.
    const mode_t previousMask = ::umask(0177);
    // The socket file is created with mode 0777 masked by 0177, which gives 0600; the old mask is
    // restored at once.
    const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previousMask);
    if (bound != 0) return std::unexpected(systemError("cannot bind " + socketPath.string()));
    if (::listen(listener.get(), 64) != 0) return std::unexpected(systemError("cannot listen on " + socketPath.string()));

    // Moving `listener` here means an early return above closes it through `UniqueFd`.
    return std::unique_ptr<ActionServer>(
        new ActionServer(socketPath, std::move(listener), std::move(handler), pool, options));
}

ActionServer::ActionServer(std::filesystem::path socketPath, UniqueFd listener, Handler handler, WorkerPool& pool,
                           Options options)
    : socketPath_(std::move(socketPath)),
      listener_(std::move(listener)),
      handler_(std::make_shared<const Handler>(std::move(handler))),
      pool_(pool),
      options_(options) {
    // If `pipe2` fails, both wake ends stay invalid and `acceptLoop` falls back to 200 ms polling,
    // so `stop` still ends it.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_.reset(pipeEnds[0]);
        wakeWrite_.reset(pipeEnds[1]);
    }
    // Started last, once every member the loop reads is set.
    acceptThread_ = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

ActionServer::~ActionServer() { stop(); }

// A second call finds the thread no longer joinable and returns. The wake byte makes `poll` return
// at once, and the listener is closed only after the join, while nothing polls it anymore.
void ActionServer::stop() {
    if (!acceptThread_.joinable()) return;
    acceptThread_.request_stop();
    if (wakeWrite_.isValid()) {
        const char byte = 0;
        [[maybe_unused]] auto written = ::write(wakeWrite_.get(), &byte, 1);
    }
    acceptThread_.join();
    listener_.reset();
    ::unlink(socketPath_.c_str());
}

void ActionServer::acceptLoop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd fds[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        // Waits without limit when the pipe can wake it, and otherwise every 200 ms so that a stop
        // request is seen.
        const int ready = ::poll(fds, wakeRead_.isValid() ? 2 : 1, wakeRead_.isValid() ? -1 : 200);
        if (ready < 0 && errno != EINTR) {
            serverLog().error(systemError("Waiting for connections failed"));
            return;
        }
        // The wake byte is never read; the loop condition ends the loop once a stop is requested.
        if (ready <= 0 || !(fds[0].revents & POLLIN)) continue;

        UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.isValid()) continue;
        ucred peer{};
        socklen_t size = sizeof peer;
        // The peer's uid comes from the kernel; a refused connection closes when `connection` goes
        // out of scope.
        if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != options_.allowedUser) {
            serverLog().notice("Refused a connection from user " + std::to_string(peer.uid));
            continue;
        }
        // The descriptor is held through a copyable shared pointer, and the job moves it out
        // before use.
        auto shared = std::make_shared<UniqueFd>(std::move(connection));
        // The server may be gone by the time this runs; it uses only its copies.
        pool_.submit([shared, handler = handler_, options = options_] {
            UniqueFd fd = std::move(*shared);
            timeval timeout{};
            timeout.tv_sec = static_cast<time_t>(options.requestTimeoutSeconds);
            // For example, 2.5 seconds gives `tv_sec` 2 and `tv_usec` 500000.
            timeout.tv_usec = static_cast<suseconds_t>(std::fmod(options.requestTimeoutSeconds, 1.0) * 1e6);
            ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

            std::string text;
            nlohmann::json answer;
            // On `failed` the connection closes without an answer; every other end writes one.
            switch (socket_io::readLine(fd.get(), text, options.maxRequestBytes)) {
            case socket_io::ReadEnd::failed:
                return;
            case socket_io::ReadEnd::tooLarge:
                answer = ActionProtocol::badRequest("the request is too large");
                break;
            case socket_io::ReadEnd::line:
            case socket_io::ReadEnd::endOfStream: {
                // With exceptions turned off, bad JSON comes back as a discarded value instead of
                // throwing.
                auto request = nlohmann::json::parse(text, nullptr, false);
                if (request.is_discarded()) answer = ActionProtocol::badRequest("the request is not JSON");
                else if (!request.is_object()) answer = ActionProtocol::badRequest("the request is not a JSON object");
                else {
                    try {
                        // Any `std::exception` from the handler is answered as a bad request, so
                        // one request cannot end the worker job.
                        answer = (*handler)(request);
                    } catch (const std::exception& error) {
                        answer = ActionProtocol::badRequest(std::string("the request failed: ") + error.what());
                    }
                }
                break;
            }
            }
            // Page texts may hold broken UTF-8; the answer still goes out.
            socket_io::writeAll(fd.get(), answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
        });
    }
}

} // namespace navorel
