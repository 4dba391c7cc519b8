#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace navorel {

// One event on its way to the reporting service.
struct ErrorEventRequest {
    std::string url;
    std::vector<std::string> headers;
    std::string body;
};

// Carries events to the reporting service. `send` never blocks on the network.
class ErrorEventTransport {
public:
    virtual ~ErrorEventTransport() = default;
    virtual void send(ErrorEventRequest request) = 0;
};

// Posts events with libcurl from a thread of its own, one at a time. Events
// beyond a small backlog are dropped rather than held without bound.
class CurlErrorEventTransport final : public ErrorEventTransport {
public:
    CurlErrorEventTransport();
    ~CurlErrorEventTransport() override;

    void send(ErrorEventRequest request) override;
    // Waits until every event handed over so far has been tried (tests).
    void waitUntilIdle();

    static constexpr std::size_t maximumBacklog = 64;

private:
    void run(std::stop_token stop);
    static void post(const ErrorEventRequest& request, const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    std::deque<ErrorEventRequest> queue_;
    bool busy_ = false;
    std::jthread thread_;
};

// Records the events it is given, for tests.
class FakeErrorEventTransport final : public ErrorEventTransport {
public:
    void send(ErrorEventRequest request) override;
    std::vector<ErrorEventRequest> sent() const;

private:
    mutable std::mutex mutex_;
    std::vector<ErrorEventRequest> sent_;
};

} // namespace navorel
