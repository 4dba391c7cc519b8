#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace navorel {

// A tiny HTTP/1.1 server on 127.0.0.1 with a port of its own, serving the
// pages a test registers. Unknown paths answer 404.
class TestPageServer {
public:
    struct Page {
        std::string body;
        std::string contentType = "text/html; charset=utf-8";
        // Holds the answer back, for pages that should still be loading.
        std::chrono::milliseconds delay{0};
        int status = 200;
    };

    TestPageServer();
    ~TestPageServer();

    void setPage(const std::string& path, Page page);
    // Holds back every answer for `path` until `release`: a page stays on its
    // way for exactly as long as a test needs it to.
    void hold(const std::string& path);
    void release(const std::string& path);
    unsigned short port() const { return port_; }
    std::string url(const std::string& path) const;
    // How often `path` was asked for: lets a test wait until a page (or a
    // request its script makes) has reached the server.
    std::size_t requests(const std::string& path) const;

private:
    void serve();
    void answer(int client);

    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic_bool stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::map<std::string, std::size_t> requests_;
    std::set<std::string> held_;
    std::condition_variable released_;
    std::thread thread_;
};

} // namespace navorel
