#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace navorel {

struct DevToolsError {
    enum class Kind {
        connectFailed,     // no browser answered at the endpoint
        connectionClosed,  // the browser went away, before or during the call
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
    // into DevToolsActivePort).
    static std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError>
    connect(const std::string& host, unsigned short port, const std::string& path,
            std::chrono::milliseconds timeout = std::chrono::seconds(5));

    virtual ~DevToolsConnection() = default;

    virtual std::expected<nlohmann::json, DevToolsError>
    call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
         const std::string& sessionId = {}, std::chrono::milliseconds timeout = std::chrono::seconds(10)) = 0;

    // Handlers run on the connection's reader thread; keep them short.
    virtual int addEventHandler(EventHandler handler) = 0;
    virtual void removeEventHandler(int token) = 0;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

} // namespace navorel
