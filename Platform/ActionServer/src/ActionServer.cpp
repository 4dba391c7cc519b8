#include "ActionServer/ActionServer.h"

#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/SocketIO.h"
#include "BoundedJSON/BoundedJSON.h"
#include "Concurrency/ContinuousClock.h"
#include "Logging/SystemLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>

namespace navorel {

namespace {

const SystemLog& serverLog() {
    static const SystemLog log("ActionServer");
    return log;
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

std::expected<std::unique_ptr<ActionServer>, std::string> ActionServer::start(const std::filesystem::path& socketPath,
                                                                               Handler handler, WorkerPool& pool,
                                                                               Options options) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.native().size() >= sizeof address.sun_path) {
        return std::unexpected("the socket path " + socketPath.string() + " is too long");
    }
    std::strcpy(address.sun_path, socketPath.c_str());

    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.isValid()) return std::unexpected(systemError("cannot create a socket"));
    ::unlink(socketPath.c_str());
    // Closed to others from the start; the folder is private as well.
    const mode_t previousMask = ::umask(0177);
    const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(previousMask);
    if (bound != 0) return std::unexpected(systemError("cannot bind " + socketPath.string()));
    if (::listen(listener.get(), 64) != 0) return std::unexpected(systemError("cannot listen on " + socketPath.string()));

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
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_.reset(pipeEnds[0]);
        wakeWrite_.reset(pipeEnds[1]);
    }
    acceptThread_ = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

ActionServer::~ActionServer() { stop(); }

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

struct ActionServer::Reading {
    UniqueFd fd;
    std::string text;
    double deadline = 0;
};

namespace {

// How long the listener rests when the process has no descriptor left for a
// new connection; the connections already accepted are served meanwhile.
constexpr double acceptBackoffSeconds = 0.25;

void setBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

void setTimeout(int fd, int option, double seconds) {
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(seconds);
    timeout.tv_usec = static_cast<suseconds_t>(std::fmod(seconds, 1.0) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout);
}

// A short answer to a peer that is about to be dropped; it never waits.
void answerAndDrop(UniqueFd fd, const std::string& message) {
    const std::string text = ActionProtocol::badRequest(message).dump() + "\n";
    [[maybe_unused]] auto sent = ::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

void ActionServer::acceptLoop(std::stop_token stop) {
    std::vector<Reading> reading;
    double listenerRestsUntil = 0;
    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        double now = ContinuousClock::now();
        const bool listening = now >= listenerRestsUntil;
        fds.clear();
        fds.push_back({listener_.get(), static_cast<short>(listening ? POLLIN : 0), 0});
        fds.push_back({wakeRead_.get(), POLLIN, 0});
        double wakeAt = listening ? HUGE_VAL : listenerRestsUntil;
        for (const auto& connection : reading) {
            fds.push_back({connection.fd.get(), POLLIN, 0});
            wakeAt = std::min(wakeAt, connection.deadline);
        }
        int timeout = -1;
        if (!wakeRead_.isValid()) wakeAt = std::min(wakeAt, now + 0.2);
        if (std::isfinite(wakeAt)) timeout = static_cast<int>(std::clamp(std::ceil((wakeAt - now) * 1000), 0.0, 60000.0));

        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            serverLog().error(systemError("Waiting for connections failed"));
            return;
        }
        if (stop.stop_requested()) return;

        // Connections first, so that a full table makes room before accepting.
        now = ContinuousClock::now();
        std::vector<Reading> stillReading;
        stillReading.reserve(reading.size());
        for (std::size_t i = 0; i < reading.size(); ++i) {
            Reading& connection = reading[i];
            if (ready > 0 && fds[i + 2].revents != 0) {
                if (readArrived(connection)) continue;
            }
            if (now >= connection.deadline) {
                answerAndDrop(std::move(connection.fd), "the request did not arrive in time");
                continue;
            }
            stillReading.push_back(std::move(connection));
        }
        reading = std::move(stillReading);

        if (ready > 0 && listening && (fds[0].revents & POLLIN) && !acceptWaiting(reading)) {
            if (listenerRestsUntil == 0) serverLog().error(systemError("Accepting a connection failed"));
            listenerRestsUntil = ContinuousClock::now() + acceptBackoffSeconds;
        } else if (listening) {
            listenerRestsUntil = 0;
        }
    }
}

bool ActionServer::acceptWaiting(std::vector<Reading>& reading) {
    for (;;) {
        UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!connection.isValid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(connection.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != options_.allowedUser) {
            serverLog().notice("Refused a connection from user " + std::to_string(peer.uid));
            continue;
        }
        if (reading.size() >= std::max<std::size_t>(options_.maxReadingConnections, 1)) {
            // The oldest has had the longest to speak; a working front end
            // sends its request at once.
            answerAndDrop(std::move(reading.front().fd), "too many connections are waiting");
            reading.erase(reading.begin());
        }
        reading.push_back({std::move(connection), {}, ContinuousClock::now() + options_.requestTimeoutSeconds});
    }
}

bool ActionServer::readArrived(Reading& connection) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(connection.fd.get(), buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
            return true;  // the peer is gone; nobody to answer
        }
        if (n == 0) {
            dispatch(std::move(connection.fd), std::move(connection.text), false);
            return true;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        if (auto newline = chunk.find('\n'); newline != std::string_view::npos) {
            connection.text.append(chunk.substr(0, newline));
            dispatch(std::move(connection.fd), std::move(connection.text), true);
            return true;
        }
        connection.text.append(chunk);
        if (connection.text.size() > options_.maxRequestBytes) {
            dispatch(std::move(connection.fd), std::move(connection.text), true);
            return true;
        }
    }
}

void ActionServer::dispatch(UniqueFd connection, std::string text, bool complete) {
    auto shared = std::make_shared<UniqueFd>(std::move(connection));
    auto request = std::make_shared<std::string>(std::move(text));
    // The server may be gone by the time this runs; it uses only its copies.
    pool_.submit([shared, request, complete, handler = handler_, options = options_] {
        UniqueFd fd = std::move(*shared);
        setBlocking(fd.get());
        // A peer that does not read its answer may hold a worker only so long.
        setTimeout(fd.get(), SO_SNDTIMEO, options.requestTimeoutSeconds);

        nlohmann::json answer;
        if (request->size() > options.maxRequestBytes) {
            answer = ActionProtocol::badRequest("the request is too large");
        } else if (request->empty()) {
            answer = ActionProtocol::badRequest("the request is empty");
        } else {
            auto parsed = parseBoundedJSON(*request);
            if (parsed.is_discarded())
                answer = ActionProtocol::badRequest(complete ? "the request is not JSON" : "the request ended early");
            else if (!parsed.is_object()) answer = ActionProtocol::badRequest("the request is not a JSON object");
            else {
                try {
                    answer = (*handler)(parsed);
                } catch (const std::exception& error) {
                    answer = ActionProtocol::badRequest(std::string("the request failed: ") + error.what());
                }
            }
        }
        // Page texts may hold broken UTF-8; the answer still goes out.
        socket_io::writeAll(fd.get(), answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    });
}

} // namespace navorel
