#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace navorel {

// How long anything sent to a browser may wait for its answer. A stopped
// browser still has its connections accepted by the kernel, so only a limit
// tells it from a slow one.
inline constexpr std::chrono::milliseconds devToolsCallLimit = std::chrono::seconds(10);

struct DevToolsError {
    enum class Kind {
        connectFailed,     // no browser answered at the endpoint
        connectionClosed,  // the browser went away, before or during the call
        sessionClosed,     // the call's session ended (its tab closed or crashed) before it was answered
        timedOut,          // no answer within the call's time limit
        protocolError,     // the browser answered the call with an error
    };
    Kind kind;
    std::string message;
    int code = 0;  // the protocol's error code for protocolError
};

// One WebSocket to a Chromium-family browser's DevTools endpoint. Calls are
// matched to answers by id; page sessions are flattened onto this socket and
// addressed by session id. Safe to use from any thread.
class DevToolsConnection {
public:
    using EventHandler = std::function<void(const std::string& method, const nlohmann::json& params,
                                            const std::string& sessionId)>;

    // Connects to ws://host:port/path (the browser endpoint the browser writes
    // into DevToolsActivePort). The TCP connection and the WebSocket handshake
    // share `timeout`; a browser that lets it pass fails with `timedOut`.
    static std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError>
    connect(const std::string& host, unsigned short port, const std::string& path,
            std::chrono::milliseconds timeout = devToolsCallLimit);

    virtual ~DevToolsConnection() = default;

    using Result = std::expected<nlohmann::json, DevToolsError>;

    // A call on its way: the answer arrives on the future. Several calls sent
    // before any is awaited travel together, which is how callers batch.
    struct PendingCall {
        std::int64_t id = 0;
        std::future<Result> answer;
    };

    virtual PendingCall send(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                             const std::string& sessionId = {}) = 0;
    // Forgets a call whose answer is no longer awaited.
    virtual void abandon(std::int64_t id) = 0;

    // Sends and waits for the answer.
    Result call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                const std::string& sessionId = {}, std::chrono::milliseconds timeout = devToolsCallLimit);

    // Waits for a call sent earlier; a call not answered in time is abandoned.
    Result await(PendingCall& pending, std::chrono::steady_clock::time_point deadline, const std::string& method);

    // Handlers run on the connection's reader thread; keep them short.
    virtual int addEventHandler(EventHandler handler) = 0;
    virtual void removeEventHandler(int token) = 0;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

} // namespace navorel
