#include "ActionServer/ActionServer.h"

#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/SocketIO.h"
#include "BoundedJSON/BoundedJSON.h"
#include "Concurrency/ContinuousClock.h"
#include "Logging/SystemLog.h"
#include "SocketFolders/SocketFolders.h"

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
#include <mutex>

namespace navorel {

namespace {

const SystemLog& serverLog() {
    static const SystemLog log("ActionServer");
    return log;
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

// The connections accepted and not yet closed. It outlives the server for
// the workers still answering when it stops.
class ActionServer::OpenConnections {
public:
    explicit OpenConnections(std::function<void(bool serving)> servingChanged)
        : servingChanged_(std::move(servingChanged)) {}

    void opened() {
        std::lock_guard lock(mutex_);
        if (count_++ == 0 && servingChanged_) servingChanged_(true);
    }

    void closed() {
        std::lock_guard lock(mutex_);
        if (--count_ > 0) return;
        if (servingChanged_) servingChanged_(false);
        if (whenNoneOpen_) std::exchange(whenNoneOpen_, nullptr)();
    }

    // Runs `whenNoneOpen` at once when none is open, else when the last closes.
    void afterTheLast(std::function<void()> whenNoneOpen) {
        std::lock_guard lock(mutex_);
        if (count_ == 0) return whenNoneOpen();
        whenNoneOpen_ = std::move(whenNoneOpen);
    }

    // The server has stopped: nobody is told anything any more.
    void silence() {
        std::lock_guard lock(mutex_);
        servingChanged_ = nullptr;
        whenNoneOpen_ = nullptr;
    }

private:
    std::mutex mutex_;
    std::size_t count_ = 0;
    std::function<void(bool serving)> servingChanged_;
    std::function<void()> whenNoneOpen_;
};

// An accepted connection's socket, counted as open until it is closed.
class ActionServer::Connection {
public:
    Connection(UniqueFd fd, std::shared_ptr<OpenConnections> open) : fd_(std::move(fd)), open_(std::move(open)) {
        open_->opened();
    }
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::move(other.fd_);
            open_ = std::move(other.open_);
        }
        return *this;
    }
    ~Connection() { close(); }

    int get() const { return fd_.get(); }

private:
    // The socket closes before the count drops: whoever waits for the last
    // connection finds its peer already answered.
    void close() {
        fd_.reset();
        if (auto open = std::exchange(open_, nullptr)) open->closed();
    }

    UniqueFd fd_;
    std::shared_ptr<OpenConnections> open_;
};

struct ActionServer::Reading {
    Connection connection;
    std::string text;
    double deadline = 0;
};

// An answer on its way to its peer, which must have taken it all by `deadline`.
struct ActionServer::Writing {
    Connection connection;
    std::string text;
    std::size_t sent = 0;
    double deadline = 0;
};

// Where workers leave finished answers for the accepting thread to write, so
// that no worker waits for a peer to read. It outlives the server for the
// workers still running when it stops; they then write their answers
// themselves.
class ActionServer::Outbox {
public:
    Outbox(UniqueFd wakeRead, UniqueFd wakeWrite) : wakeRead_(std::move(wakeRead)), wakeWrite_(std::move(wakeWrite)) {}

    int wakeFd() const { return wakeRead_.get(); }

    // Takes the answer unless the server has stopped.
    bool post(Writing& answer) {
        {
            std::lock_guard lock(mutex_);
            if (!open_) return false;
            ready_.push_back(std::move(answer));
        }
        wake();
        return true;
    }

    void wake() {
        const char byte = 0;
        [[maybe_unused]] auto written = ::write(wakeWrite_.get(), &byte, 1);
    }

    std::vector<Writing> take() {
        char drain[64];
        while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {}
        std::lock_guard lock(mutex_);
        return std::exchange(ready_, {});
    }

    // From now on workers write their own answers; those left here go unsent.
    std::vector<Writing> close() {
        std::lock_guard lock(mutex_);
        open_ = false;
        return std::exchange(ready_, {});
    }

private:
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::mutex mutex_;
    std::vector<Writing> ready_;
    bool open_ = true;
};

std::expected<std::unique_ptr<ActionServer>, std::string> ActionServer::start(const std::filesystem::path& socketPath,
                                                                               Handler handler, WorkerPool& actionPool,
                                                                               Options options) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!socketPathFits(socketPath)) {
        return std::unexpected("the socket path " + socketPath.string() + " is too long");
    }
    std::strcpy(address.sun_path, socketPath.c_str());

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(systemError("cannot create a pipe"));
    auto outbox = std::make_shared<Outbox>(UniqueFd(pipeEnds[0]), UniqueFd(pipeEnds[1]));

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
        new ActionServer(socketPath, std::move(listener), std::move(outbox), std::move(handler), actionPool, options));
}

ActionServer::ActionServer(std::filesystem::path socketPath, UniqueFd listener, std::shared_ptr<Outbox> outbox,
                           Handler handler, WorkerPool& actionPool, Options options)
    : socketPath_(std::move(socketPath)),
      listener_(std::move(listener)),
      outbox_(std::move(outbox)),
      // Kept here only: the options travel with every request.
      open_(std::make_shared<OpenConnections>(std::exchange(options.servingChanged, nullptr))),
      handler_(std::make_shared<const Handler>(std::move(handler))),
      actionPool_(actionPool),
      options_(options) {
    acceptThread_ = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
}

ActionServer::~ActionServer() { stop(); }

void ActionServer::stopAccepting(std::function<void()> whenNoneOpen) {
    {
        std::lock_guard lock(stopMutex_);
        stopAcceptingRequest_ = std::move(whenNoneOpen);
    }
    outbox_->wake();
}

void ActionServer::stop() {
    if (!acceptThread_.joinable()) return;
    open_->silence();
    acceptThread_.request_stop();
    outbox_->wake();
    acceptThread_.join();
    stopListening();
}

std::optional<std::function<void()>> ActionServer::takeStopAcceptingRequest() {
    std::lock_guard lock(stopMutex_);
    return std::exchange(stopAcceptingRequest_, std::nullopt);
}

void ActionServer::stopListening() {
    if (!listener_.isValid()) return;
    // Unlinked first: a front end that finds no socket file starts a new
    // application, where one that connects now would be closed unread.
    ::unlink(socketPath_.c_str());
    listener_.reset();
}

namespace {

// How long the listener rests when the process has no descriptor left for a
// new connection; the connections already accepted are served meanwhile.
constexpr double acceptBackoffSeconds = 0.25;

// How many connections one turn of the loop accepts before it goes back to
// the ones it holds: clients that keep connecting must not keep the answers
// of the others unwritten and their descriptors open.
constexpr int acceptsPerTurn = 32;

// A short answer to a peer that is about to be dropped; it never waits.
void answerBeforeDropping(int fd, const nlohmann::json& answer) {
    const std::string text = answer.dump() + "\n";
    [[maybe_unused]] auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

bool ActionServer::writeTaken(Writing& answer, double now) const {
    while (answer.sent < answer.text.size()) {
        const ssize_t n = ::send(answer.connection.get(), answer.text.data() + answer.sent, answer.text.size() - answer.sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return true;  // the peer is gone; nobody to answer
            break;
        }
        answer.sent += static_cast<std::size_t>(n);
    }
    if (answer.sent == answer.text.size()) return true;
    if (now < answer.deadline) return false;
    serverLog().notice("Dropped a client that did not read its answer within " +
                       std::to_string(static_cast<long>(std::ceil(options_.answerSendSeconds))) + " s (" +
                       std::to_string(answer.sent) + " of " + std::to_string(answer.text.size()) + " bytes taken)");
    return true;
}

void ActionServer::acceptLoop(std::stop_token stop) {
    std::vector<Reading> reading;
    std::vector<Writing> writing;
    double listenerRestsUntil = 0;
    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        if (auto whenNoneOpen = takeStopAcceptingRequest()) {
            stopListening();
            open_->afterTheLast(std::move(*whenNoneOpen));
        }
        double now = ContinuousClock::now();
        const bool resting = now < listenerRestsUntil;
        const bool listening = listener_.isValid() && !resting;
        fds.clear();
        // A closed listener is -1, which poll passes over.
        fds.push_back({listener_.get(), static_cast<short>(listening ? POLLIN : 0), 0});
        fds.push_back({outbox_->wakeFd(), POLLIN, 0});
        double wakeAt = resting ? listenerRestsUntil : HUGE_VAL;
        for (const auto& connection : reading) {
            fds.push_back({connection.connection.get(), POLLIN, 0});
            wakeAt = std::min(wakeAt, connection.deadline);
        }
        for (const auto& answer : writing) {
            fds.push_back({answer.connection.get(), POLLOUT, 0});
            wakeAt = std::min(wakeAt, answer.deadline);
        }
        int timeout = -1;
        if (std::isfinite(wakeAt)) timeout = static_cast<int>(std::clamp(std::ceil((wakeAt - now) * 1000), 0.0, 60000.0));

        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            serverLog().error(systemError("Waiting for connections failed"));
            break;
        }
        if (stop.stop_requested()) break;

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
                // Closed with the turn's other finished connections.
                answerBeforeDropping(connection.connection.get(), ActionProtocol::badRequest("the request did not arrive in time"));
                continue;
            }
            stillReading.push_back(std::move(connection));
        }

        std::vector<Writing> stillWriting;
        stillWriting.reserve(writing.size());
        const std::size_t firstWriting = 2 + reading.size();
        for (std::size_t i = 0; i < writing.size(); ++i) {
            const bool wakes = ready > 0 && fds[firstWriting + i].revents != 0;
            if ((wakes || now >= writing[i].deadline) && writeTaken(writing[i], now)) continue;
            stillWriting.push_back(std::move(writing[i]));
        }
        // Most answers go out whole at once.
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            for (auto& answer : outbox_->take()) {
                if (!writeTaken(answer, now)) stillWriting.push_back(std::move(answer));
            }
        }
        reading = std::move(stillReading);
        writing = std::move(stillWriting);

        if (ready > 0 && listening && (fds[0].revents & POLLIN) && !acceptWaiting(reading)) {
            if (listenerRestsUntil == 0) serverLog().error(systemError("Accepting a connection failed"));
            listenerRestsUntil = ContinuousClock::now() + acceptBackoffSeconds;
        } else if (listening) {
            listenerRestsUntil = 0;
        }
    }
    const std::size_t unsent = writing.size() + outbox_->close().size();
    if (unsent > 0) serverLog().notice("Stopped with " + std::to_string(unsent) + " answers not yet taken by their clients");
}

bool ActionServer::acceptWaiting(std::vector<Reading>& reading) {
    for (int accepted = 0; accepted < acceptsPerTurn; ++accepted) {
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
            // The oldest has had the longest to speak, and a working front
            // end sends its request at once: it may well be whole by now.
            // One that is not is told that the application is busy, which a
            // front end tells from a malformed request and tries again.
            if (!readArrived(reading.front())) {
                answerBeforeDropping(reading.front().connection.get(), ActionProtocol::busy("too many connections are waiting"));
            }
            reading.erase(reading.begin());
        }
        reading.push_back({Connection(std::move(connection), open_), {}, ContinuousClock::now() + options_.requestTimeoutSeconds});
    }
    return true;  // the rest wait for the next turn
}

bool ActionServer::readArrived(Reading& connection) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(connection.connection.get(), buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
            return true;  // the peer is gone; nobody to answer
        }
        if (n == 0) {
            dispatch(std::move(connection.connection), std::move(connection.text), false);
            return true;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        if (auto newline = chunk.find('\n'); newline != std::string_view::npos) {
            connection.text.append(chunk.substr(0, newline));
            dispatch(std::move(connection.connection), std::move(connection.text), true);
            return true;
        }
        connection.text.append(chunk);
        if (connection.text.size() > options_.maxRequestBytes) {
            dispatch(std::move(connection.connection), std::move(connection.text), true);
            return true;
        }
    }
}

namespace {

// Appends the compact JSON text of `value`, exactly as dump() writes it, and
// empties `value` as it goes. An answer with a page's texts is tens of
// megabytes as a tree and again as text; written member by member, what is
// written leaves the tree, so the two are never held whole at once.
void appendReleasing(nlohmann::json& value, std::string& out) {
    // Page texts may hold broken UTF-8; the answer still goes out.
    const auto text = [](const nlohmann::json& part) {
        return part.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            out += text(key);
            out += ':';
            appendReleasing(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            appendReleasing(value[i], out);
        }
        out += ']';
    } else {
        out += text(value);
    }
    value = nullptr;
}

} // namespace

ActionServer::Writing ActionServer::answerFor(Connection connection, nlohmann::json answer, const Options& options) {
    std::string text;
    appendReleasing(answer, text);
    text += '\n';
    return {std::move(connection), std::move(text), 0, ContinuousClock::now() + options.answerSendSeconds};
}

void ActionServer::deliver(Connection connection, nlohmann::json answer, Outbox& outbox, const Options& options) {
    auto out = answerFor(std::move(connection), std::move(answer), options);
    if (!outbox.post(out)) socket_io::writeAll(out.connection.get(), out.text, out.deadline);
}

namespace {

// The request as a JSON object, or the answer that refuses it.
std::expected<nlohmann::json, nlohmann::json> requestFrom(const std::string& text, bool complete,
                                                           std::size_t maxRequestBytes) {
    if (text.size() > maxRequestBytes) return std::unexpected(ActionProtocol::badRequest("the request is too large"));
    auto parsed = parseBoundedJSON(text);
    if (parsed.is_discarded()) {
        return std::unexpected(ActionProtocol::badRequest(complete ? "the request is not JSON" : "the request ended early"));
    }
    if (!parsed.is_object()) return std::unexpected(ActionProtocol::badRequest("the request is not a JSON object"));
    return parsed;
}

nlohmann::json handled(const ActionServer::Handler& handler, nlohmann::json request) {
    try {
        return handler(std::move(request));
    } catch (const std::exception& error) {
        return ActionProtocol::badRequest(std::string("the request failed: ") + error.what());
    }
}

} // namespace

void ActionServer::dispatch(Connection connection, std::string text, bool complete) {
    if (text.empty()) {
        // Answered here: a crowd of clients that connect and go at once
        // would otherwise fill the workers' queue ahead of real requests.
        deliver(std::move(connection), ActionProtocol::badRequest("the request is empty"), *outbox_, options_);
        return;
    }
    auto shared = std::make_shared<Connection>(std::move(connection));
    auto received = std::make_shared<std::string>(std::move(text));
    // The server may be gone by the time this runs; it uses only its copies
    // and the action pool, which outlives it.
    requestPool_.submit([shared, received, complete, handler = handler_, outbox = outbox_, options = options_,
                         &actionPool = actionPool_] {
        auto request = requestFrom(*received, complete, options.maxRequestBytes);
        if (!request) return deliver(std::move(*shared), request.error(), *outbox, options);
        if (!ActionProtocol::asksToRunAction(*request)) {
            return deliver(std::move(*shared), handled(*handler, std::move(*request)), *outbox, options);
        }
        actionPool.submit([shared, handler, outbox, options, request = std::move(*request)]() mutable {
            deliver(std::move(*shared), handled(*handler, std::move(request)), *outbox, options);
        });
    });
}

} // namespace navorel
