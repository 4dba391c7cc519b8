// Boost.Beast compiles slowly: it is used in this file only.
#include "DevTools/DevToolsConnection.h"

#include "DevTools/DevToolsMessageText.h"
#include "Logging/SystemLog.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace navorel {

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Messages up to this size leave the read buffer as it is; larger ones
// (a page's text) are given back once read.
constexpr std::size_t largeMessageBytes = 1u << 20;

// One logger for the module, built on first use.
const SystemLog& logger() {
    static const SystemLog log("DevTools");
    return log;
}

// A WebSocket client that keeps calls and events apart. open connects on the caller's thread, then
// hands the io_context to thread_, which does every read, write and dispatch from then on. Callers
// register in pending_ and handlers_ under mutex_ and get answers through promises. Every waiter
// leaves pending_ under the lock exactly once before its promise is set, so no promise is set
// twice.
class BeastConnection final : public DevToolsConnection {
public:
    BeastConnection() : socket_(io_) {}

    // close only posts the socket shutdown, so the join waits for the io thread to run it and for
    // the failing read to leave the io_context without work. When open failed, no thread was
    // started and there is nothing to join.
    ~BeastConnection() override {
        close();
        if (thread_.joinable()) thread_.join();
    }

    std::expected<void, DevToolsError> open(const std::string& host, unsigned short port, const std::string& path,
                                            std::chrono::milliseconds timeout) {
        auto& stream = beast::get_lowest_layer(socket_);
        beast::error_code failure;
        try {
            tcp::resolver resolver(io_);
            auto endpoints = resolver.resolve(host, std::to_string(port));
            // Asynchronous, because only asynchronous operations keep to the
            // stream's expiry: a stopped browser's kernel still accepts the
            // connection, and its handshake answer never comes.
            stream.expires_after(timeout);
            // The handlers capture locals by reference. That holds only because io_.run() below
            // returns on this thread before those locals go out of scope.
            stream.async_connect(*endpoints.begin(), [&](beast::error_code connected) {
                if (connected) {
                    failure = connected;
                    return;
                }
                // A call larger than one WebSocket frame goes out in several
                // writes; without this the later ones wait for the browser's
                // delayed acknowledgement of the first (about 40 ms).
                stream.socket().set_option(tcp::no_delay(true));
                // Every page action's call carries the page library (several
                // kilobytes): one frame, one write, rather than 4 KB pieces.
                socket_.auto_fragment(false);
                // Browser pages can be large; the protocol has no framing limit of its own.
                socket_.read_message_max(512ull * 1024 * 1024);
                // The Host header is "host:port", and path is the browser's WebSocket path, for
                // example from DevToolsActivePort.
                socket_.async_handshake(host + ":" + std::to_string(port), path,
                                        [&](beast::error_code shaken) { failure = shaken; });
            });
            // run() returns once connect and handshake have completed, failed or expired.
            // restart() is needed because a stopped io_context would otherwise make the reader
            // thread's run() return at once.
            io_.run();
            io_.restart();
            // Without this, the expiry set above would later cancel reads on a connection that is
            // already open.
            stream.expires_never();
        } catch (const std::exception& e) {
            return std::unexpected(DevToolsError{DevToolsError::Kind::connectFailed, e.what()});
        }
        // An expiry is reported as its own kind, so callers can tell a browser that hangs from one
        // that refuses.
        if (failure == beast::error::timeout) {
            return std::unexpected(DevToolsError{DevToolsError::Kind::timedOut, "The browser did not answer within " +
                                                                                    std::to_string(timeout.count()) +
                                                                                    " ms of connecting."});
        }
        if (failure) return std::unexpected(DevToolsError{DevToolsError::Kind::connectFailed, failure.message()});
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        open_ = true;
        // The first read is queued before the thread starts. That gives run() pending work, so it
        // does not return immediately. The read loop then keeps the io_context busy until the
        // socket fails or closes.
        read();
        thread_ = std::thread([self = this] { self->io_.run(); });
        return {};
    }

    // The waiter is registered under the lock before the message is posted, so an answer can never
    // arrive ahead of its entry. Ids start at 1; a call made after the connection closed gets id 0
    // and an already-failed future.
    PendingCall send(const std::string& method, nlohmann::json params, const std::string& sessionId) override {
        auto promise = std::make_shared<std::promise<Result>>();
        PendingCall pending{0, promise->get_future()};
        {
            std::lock_guard lock(mutex_);
            if (!open_) {
                promise->set_value(std::unexpected(
                    DevToolsError{DevToolsError::Kind::connectionClosed, "The browser connection is closed."}));
                return pending;
            }
            pending.id = ++lastId_;
            pending_.emplace(pending.id, Waiter{promise, sessionId});
        }
        nlohmann::json message{{"id", pending.id}, {"method", method}, {"params", std::move(params)}};
        if (!sessionId.empty()) message["sessionId"] = sessionId;
        // Only the io thread touches the socket. send returns without waiting, and the write
        // happens later, in post order.
        post(message.dump());
        return pending;
    }

    // A later answer to this id finds no entry and is dropped in dispatch. The promise goes away
    // with the entry.
    void abandon(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
    }

    int addEventHandler(EventHandler handler) override {
        std::lock_guard lock(mutex_);
        handlers_.emplace(++lastHandler_, std::move(handler));
        return lastHandler_;
    }

    void removeEventHandler(int token) override {
        std::lock_guard lock(mutex_);
        handlers_.erase(token);
    }

    bool isOpen() const override {
        std::lock_guard lock(mutex_);
        return open_;
    }

    // The socket is closed on the io thread because the stream is not shared across threads.
    // Waiters, however, are failed at once on the caller's thread, and open_ turns false, so later
    // sends fail immediately.
    void close() override {
        asio::post(io_, [this] {
            beast::error_code ignored;
            beast::get_lowest_layer(socket_).socket().shutdown(tcp::socket::shutdown_both, ignored);
            beast::get_lowest_layer(socket_).close();
        });
        failAll("The browser connection was closed.");
        // The reader ends once the socket is closed; the destructor joins it.
    }

private:
    struct Waiter {
        std::shared_ptr<std::promise<Result>> promise;
        std::string sessionId;
    };

    // Only one async_write may be in flight at a time. A message starts a write only when the
    // queue was empty; otherwise it waits behind the current write.
    void post(std::string text) {
        asio::post(io_, [this, text = std::move(text)]() mutable {
            outbox_.push_back(std::move(text));
            if (outbox_.size() == 1) writeNext();
        });
    }

    void writeNext() {
        socket_.text(true);
        // The message stays at the front of the queue until its write completes, which keeps the
        // buffer alive. On error, writing stops and the rest of the queue stays unsent.
        socket_.async_write(asio::buffer(outbox_.front()), [this](beast::error_code ec, std::size_t) {
            if (ec) {
                failAll("The browser connection failed: " + ec.message());
                return;
            }
            outbox_.pop_front();
            if (!outbox_.empty()) writeNext();
        });
    }

    // Each completed read arms the next one. The first error ends the loop and fails every waiter.
    void read() {
        socket_.async_read(buffer_, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                failAll("The browser closed the connection.");
                return;
            }
            // Read where it arrived: a page's text makes a message of
            // megabytes, and a copy of it would be one more.
            const auto arrived = buffer_.cdata();
            dispatch(std::string_view(static_cast<const char*>(arrived.data()), arrived.size()));
            // For example, after a 5 MiB page text the buffer is shrunk, while a 200 KB message's
            // capacity is kept for the next read.
            buffer_.consume(buffer_.size());
            // The buffer keeps the size of the largest message it ever held
            // unless told otherwise, for as long as the connection lasts.
            if (buffer_.capacity() > largeMessageBytes) buffer_.shrink_to_fit();
            read();
        });
    }

    // Replies carry an integer id and events carry a method name; anything with neither is
    // ignored. This runs on the io thread, so a handler that waits for a call's answer holds up
    // the very read that would deliver it.
    void dispatch(std::string_view text) {
        auto message = parsedDevToolsMessage(text);
        if (!message.is_object()) {
            logger().error("Unparsable DevTools message");
            // If an id can still be found in the raw text, that call fails now instead of waiting
            // for its timeout.
            if (auto id = replyIdentifier(text)) failCall(*id, "The browser's answer could not be read.");
            return;
        }
        if (message.contains("id") && message["id"].is_number_integer()) {
            const auto id = message["id"].get<std::int64_t>();
            std::shared_ptr<std::promise<Result>> promise;
            {
                std::lock_guard lock(mutex_);
                auto it = pending_.find(id);
                // Calls removed by abandon, failAll or failSession also end here.
                if (it == pending_.end()) return;  // answered after its time-out
                promise = it->second.promise;
                pending_.erase(it);
            }
            if (message.contains("error")) {
                const auto& error = message["error"];
                promise->set_value(std::unexpected(DevToolsError{
                    DevToolsError::Kind::protocolError, error.value("message", std::string("Protocol error")),
                    error.value("code", 0)}));
            } else {
                // Moved: the result of reading a page's text is that text.
                promise->set_value(message.contains("result") ? std::move(message["result"]) : nlohmann::json::object());
            }
            return;
        }
        // Events have no waiter; params and sessionId default to an empty object and an empty
        // string.
        if (message.contains("method") && message["method"].is_string()) {
            const std::string method = message["method"].get<std::string>();
            const nlohmann::json params = message.contains("params") ? message["params"] : nlohmann::json::object();
            const std::string session = message.value("sessionId", std::string());
            // Waiters on a tab that is gone are released before the handlers see the event.
            if (method == "Target.detachedFromTarget" && params.contains("sessionId") && params["sessionId"].is_string()) {
                // A page stuck in a script never answers once its tab is gone.
                failSession(params["sessionId"].get<std::string>());
            }
            // Handlers are copied under the lock and called outside it, so a handler may add or
            // remove handlers, or send, without deadlocking on mutex_.
            std::vector<EventHandler> handlers;
            {
                std::lock_guard lock(mutex_);
                for (const auto& [token, handler] : handlers_) handlers.push_back(handler);
            }
            for (const auto& handler : handlers) handler(method, params, session);
        }
    }

    // Can run more than once, for example close followed by the failing read; later runs find
    // pending_ empty. Promises are set outside the lock.
    void failAll(const std::string& why) {
        std::map<std::int64_t, Waiter> pending;
        {
            std::lock_guard lock(mutex_);
            open_ = false;
            pending.swap(pending_);
        }
        for (auto& [id, waiter] : pending) {
            waiter.promise->set_value(std::unexpected(DevToolsError{DevToolsError::Kind::connectionClosed, why}));
        }
    }

    void failCall(std::int64_t id, const std::string& why) {
        std::shared_ptr<std::promise<Result>> promise;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(id);
            if (it == pending_.end()) return;
            promise = it->second.promise;
            pending_.erase(it);
        }
        promise->set_value(std::unexpected(DevToolsError{DevToolsError::Kind::protocolError, why}));
    }

    // Fails only the calls made with this session id, as sessionClosed; calls in other sessions
    // keep waiting.
    void failSession(const std::string& sessionId) {
        std::vector<std::shared_ptr<std::promise<Result>>> failed;
        {
            std::lock_guard lock(mutex_);
            for (auto it = pending_.begin(); it != pending_.end();) {
                if (it->second.sessionId == sessionId) {
                    failed.push_back(it->second.promise);
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& promise : failed) {
            promise->set_value(std::unexpected(
                DevToolsError{DevToolsError::Kind::sessionClosed, "The tab's session ended before it answered."}));
        }
    }

    asio::io_context io_;
    websocket::stream<beast::tcp_stream> socket_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;  // touched on the io thread only
    std::thread thread_;

    // Guards open_, lastId_, lastHandler_, pending_ and handlers_, which caller threads and the io
    // thread share.
    mutable std::mutex mutex_;
    bool open_ = false;
    std::int64_t lastId_ = 0;
    int lastHandler_ = 0;
    std::map<std::int64_t, Waiter> pending_;
    std::map<int, EventHandler> handlers_;
};
} // namespace

// The deadline counts from after the message is queued, not from when it is written.
DevToolsConnection::Result DevToolsConnection::call(const std::string& method, nlohmann::json params,
                                                    const std::string& sessionId, std::chrono::milliseconds timeout) {
    auto pending = send(method, std::move(params), sessionId);
    return await(pending, std::chrono::steady_clock::now() + timeout, method);
}

DevToolsConnection::Result DevToolsConnection::await(PendingCall& pending, std::chrono::steady_clock::time_point deadline,
                                                     const std::string& method) {
    // On timeout the call is abandoned, so its late answer is dropped. get() is called only on a
    // ready future, once.
    if (pending.answer.wait_until(deadline) != std::future_status::ready) {
        abandon(pending.id);
        return std::unexpected(DevToolsError{DevToolsError::Kind::timedOut, method + " timed out."});
    }
    return pending.answer.get();
}

// On failure the half-built connection is destroyed: its close posts work that never runs, and no
// thread needs joining.
std::expected<std::shared_ptr<DevToolsConnection>, DevToolsError>
DevToolsConnection::connect(const std::string& host, unsigned short port, const std::string& path,
                            std::chrono::milliseconds timeout) {
    auto connection = std::make_shared<BeastConnection>();
    if (auto opened = connection->open(host, port, path, timeout); !opened) return std::unexpected(opened.error());
    return connection;
}

} // namespace navorel
