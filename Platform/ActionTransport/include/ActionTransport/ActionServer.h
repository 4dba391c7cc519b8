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

namespace navorel {

// Accepts requests on a Unix-domain socket and answers each from the handler,
// which runs on the worker pool (it may block for as long as an action runs).
// Peers of another user are turned away; a request that is not a JSON object
// gets a bad-request answer without reaching the handler.
class ActionServer {
public:
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;
    struct Options {
        uid_t allowedUser = ::geteuid();
        std::size_t maxRequestBytes = 64u << 20;
        // How long a peer may take to send its request.
        double requestTimeoutSeconds = 10;
    };

    // Binds `socketPath`, replacing a stale socket file there: the caller
    // holds the application lock, so no other server can be using it.
    static std::expected<std::unique_ptr<ActionServer>, std::string> start(const std::filesystem::path& socketPath,
                                                                            Handler handler, WorkerPool& pool,
                                                                            Options options);
    static std::expected<std::unique_ptr<ActionServer>, std::string> start(const std::filesystem::path& socketPath,
                                                                            Handler handler, WorkerPool& pool) {
        return start(socketPath, std::move(handler), pool, Options{});
    }
    ~ActionServer();
    ActionServer(const ActionServer&) = delete;
    ActionServer& operator=(const ActionServer&) = delete;

    // Stops accepting and removes the socket file; requests already accepted
    // are still answered.
    void stop();

private:
    ActionServer(std::filesystem::path socketPath, UniqueFd listener, Handler handler, WorkerPool& pool, Options options);
    void acceptLoop(std::stop_token stop);
    void serve(UniqueFd connection) const;

    std::filesystem::path socketPath_;
    UniqueFd listener_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    std::shared_ptr<const Handler> handler_;
    WorkerPool& pool_;
    Options options_;
    std::jthread acceptThread_;
};

} // namespace navorel
