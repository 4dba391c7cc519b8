#pragma once

#include <expected>
#include <string>

namespace navorel {

// A private X server for one test, ended with it.
class XvfbServer {
public:
    // Waits for the server to take connections, at most
    // `testing::fixtureStartLimit`; the error says what did not happen.
    static std::expected<XvfbServer, std::string> start();
    // With a screen of the given size instead of 800 × 600.
    static std::expected<XvfbServer, std::string> start(int width, int height);
    ~XvfbServer();
    XvfbServer(XvfbServer&& other) noexcept;
    XvfbServer& operator=(XvfbServer&&) = delete;

    // ":<number>"
    const std::string& display() const { return display_; }

private:
    XvfbServer(int pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    int pid_ = -1;
    std::string display_;
};

} // namespace navorel
