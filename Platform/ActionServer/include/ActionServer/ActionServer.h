#pragma once

#include "ActionTransport/UniqueFd.h"
#include "Concurrency/WorkerPool.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace navorel {

// Accepts requests on a Unix-domain socket and answers each from the handler.
// A request to run an action is handled on the worker pool given, where the
// handler may block for as long as the action runs; every other request is
// read and answered on a small pool of the server's own, so that describing,
// listing or a ping never waits for a worker that runs actions. Peers of
// another user are turned away; a request that is not a JSON object gets a
// bad-request answer without reaching the handler.
//
// Requests are read and answers written by the accepting thread itself, all
// connections at once: a peer that connects and sends nothing, drips its
// request a byte at a time or never reads its answer holds no worker and
// delays no one else. Each request must arrive whole within
// `requestTimeoutSeconds`; one that does not, or that ends early, is answered
// with a bad request. Each answer must be taken whole within
// `answerSendSeconds`; a peer that does not is dropped.
//
// A connection counts as open from its accept until it is closed: answered,
// or dropped for one of those limits. `servingChanged` tells when the first
// opens and the last closes, so that the owner can stay while requests are
// served, and `stopAccepting` prepares a quit that leaves none unanswered.
class ActionServer {
public:
    // Takes the request: a run request may carry megabytes of page text.
    using Handler = std::function<nlohmann::json(nlohmann::json request)>;
    struct Options {
        uid_t allowedUser = ::geteuid();
        std::size_t maxRequestBytes = 64u << 20;
        // How long a peer may take to send its whole request.
        double requestTimeoutSeconds = 10;
        // How long a peer may take to read its whole answer; a front end
        // reads megabytes in a fraction of a second.
        double answerSendSeconds = 30;
        // Connections whose request is still arriving; past it the one
        // waiting longest is turned away as busy to make room.
        std::size_t maxReadingConnections = 256;
        // Told true when a connection opens while none was open, false when
        // the last open one closes; in that order, on whichever thread the
        // change happens. It is called with the count locked, so it must
        // only hand the news on, never wait.
        std::function<void(bool serving)> servingChanged;
    };

    // Binds `socketPath`, replacing a stale socket file there: the caller
    // holds the application lock, so no other server can be using it.
    static std::expected<std::unique_ptr<ActionServer>, std::string> start(const std::filesystem::path& socketPath,
                                                                            Handler handler, WorkerPool& actionPool,
                                                                            Options options);
    static std::expected<std::unique_ptr<ActionServer>, std::string> start(const std::filesystem::path& socketPath,
                                                                            Handler handler, WorkerPool& actionPool) {
        return start(socketPath, std::move(handler), actionPool, Options{});
    }
    ~ActionServer();
    ActionServer(const ActionServer&) = delete;
    ActionServer& operator=(const ActionServer&) = delete;

    // Stops accepting, for a quit that leaves no request unanswered: the
    // socket file goes first, so that no front end connects any more, then
    // the listening socket, whose connections not yet accepted end unread
    // (their front ends send again, to the next application). Requests
    // accepted are still read and answered as usual; `whenNoneOpen` runs
    // once the last of them has closed, or at once when none is open, on the
    // thread that closed it and as `servingChanged` does, so it must only
    // hand the news on. Returns without waiting.
    void stopAccepting(std::function<void()> whenNoneOpen);

    // Stops accepting and removes the socket file; requests already accepted
    // are still answered, each by its worker once no server writes for it,
    // and those still arriving are dropped unread. Nothing is reported any
    // more through `servingChanged` or `stopAccepting`.
    void stop();

private:
    class OpenConnections;
    class Connection;
    struct Reading;
    struct Writing;
    class Outbox;
    ActionServer(std::filesystem::path socketPath, UniqueFd listener, std::shared_ptr<Outbox> outbox, Handler handler,
                 WorkerPool& actionPool, Options options);
    // The socket file first, then the listener; once only.
    void stopListening();
    // What `stopAccepting` was given, once.
    std::optional<std::function<void()>> takeStopAcceptingRequest();
    void acceptLoop(std::stop_token stop);
    // Accepts what waits, a turn's worth at most; false when the process is
    // out of descriptors.
    bool acceptWaiting(std::vector<Reading>& reading);
    // Reads what arrived; true when the connection is done with here.
    bool readArrived(Reading& connection);
    void dispatch(Connection connection, std::string text, bool complete);
    // Takes the answer over and lets its tree go once written out as text.
    static Writing answerFor(Connection connection, nlohmann::json answer, const Options& options);
    // Hands the answer to the accepting thread, or once the server has
    // stopped, writes it here.
    static void deliver(Connection connection, nlohmann::json answer, Outbox& outbox, const Options& options);
    // Sends what the peer takes now; true when the connection is done with:
    // the answer went out whole, the peer is gone, or its time is up.
    bool writeTaken(Writing& answer, double now) const;

    std::filesystem::path socketPath_;
    UniqueFd listener_;
    std::shared_ptr<Outbox> outbox_;
    std::shared_ptr<OpenConnections> open_;
    std::shared_ptr<const Handler> handler_;
    WorkerPool& actionPool_;
    Options options_;
    // Parsing a request and answering one that runs no action take
    // milliseconds; a few threads keep one large request from delaying the rest.
    WorkerPool requestPool_{4};
    // What `stopAccepting` asked, for the accepting thread to carry out.
    std::mutex stopMutex_;
    std::optional<std::function<void()>> stopAcceptingRequest_;
    std::jthread acceptThread_;
};

} // namespace navorel
