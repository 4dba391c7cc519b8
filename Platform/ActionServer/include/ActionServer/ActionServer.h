#pragma once

#include "ActionTransport/UniqueFd.h"
#include "Concurrency/WorkerPool.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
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

    // Stops accepting and removes the socket file; requests already accepted
    // are still answered, each by its worker once no server writes for it.
    void stop();

private:
    struct Reading;
    struct Writing;
    class Outbox;
    ActionServer(std::filesystem::path socketPath, UniqueFd listener, std::shared_ptr<Outbox> outbox, Handler handler,
                 WorkerPool& actionPool, Options options);
    void acceptLoop(std::stop_token stop);
    // Accepts what waits, a turn's worth at most; false when the process is
    // out of descriptors.
    bool acceptWaiting(std::vector<Reading>& reading);
    // Reads what arrived; true when the connection is done with here.
    bool readArrived(Reading& connection);
    void dispatch(UniqueFd connection, std::string text, bool complete);
    // Takes the answer over and lets its tree go once written out as text.
    static Writing answerFor(UniqueFd connection, nlohmann::json answer, const Options& options);
    // Hands the answer to the accepting thread, or once the server has
    // stopped, writes it here.
    static void deliver(UniqueFd connection, nlohmann::json answer, Outbox& outbox, const Options& options);
    // Sends what the peer takes now; true when the connection is done with:
    // the answer went out whole, the peer is gone, or its time is up.
    bool writeTaken(Writing& answer, double now) const;

    std::filesystem::path socketPath_;
    UniqueFd listener_;
    std::shared_ptr<Outbox> outbox_;
    std::shared_ptr<const Handler> handler_;
    WorkerPool& actionPool_;
    Options options_;
    // Parsing a request and answering one that runs no action take
    // milliseconds; a few threads keep one large request from delaying the rest.
    WorkerPool requestPool_{4};
    std::jthread acceptThread_;
};

} // namespace navorel
