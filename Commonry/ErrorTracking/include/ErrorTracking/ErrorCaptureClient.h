#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

// Sends a plain text message to error tracking.
struct ErrorCaptureClient {
    // Records captured messages in call order (the test value).
    class Spy {
    public:
        void append(const std::string& message) {
            std::lock_guard guard(lock);
            capturedMessages_.push_back(message);
        }
        std::vector<std::string> capturedMessages() const {
            std::lock_guard guard(lock);
            return capturedMessages_;
        }

        mutable std::mutex lock;

    private:
        std::vector<std::string> capturedMessages_;
    };

    std::function<void(const std::string&)> capture;
    // The spy behind the test value; none for the live value.
    std::shared_ptr<Spy> spy;

    static ErrorCaptureClient spying(std::shared_ptr<Spy> spy);
};

// Registered as `errorCaptureClient`.
struct ErrorCaptureClientKey {
    using Value = ErrorCaptureClient;
    static Value liveValue();
    static Value testValue() { return ErrorCaptureClient::spying(std::make_shared<ErrorCaptureClient::Spy>()); }
};

} // namespace navorel
