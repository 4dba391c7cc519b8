/*
 * Serves fixed test pages over HTTP on the loopback interface, at a port the kernel picks. The
 * constructor binds and listens, then starts a thread that accepts connections and gives each one
 * a thread of its own. That thread reads the request head, takes the path, counts the request,
 * looks up the page, waits while the path is held and sleeps for the page's delay before answering
 * once and closing. `pages_`, `held_` and `requests_` are shared under `mutex_`; `stopping_`, set
 * by the destructor, ends every wait and loop.
 */
#include "BrowserTesting/TestPageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace navorel {

TestPageServer::TestPageServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; `getsockname` reads the chosen one back into
    // `port_`.
    address.sin_port = 0;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0) {
        throw std::runtime_error("TestPageServer cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started only after `port_` is set and the socket listens, so clients may connect as soon as
    // construction returns.
    thread_ = std::thread([this] { serve(); });
}

TestPageServer::~TestPageServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a request waiting in `released_.wait` sees it when woken.
        stopping_ = true;
    }
    released_.notify_all();
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    // Closed only after the join: until then the serving thread may still poll this descriptor.
    close(listener_);
}

void TestPageServer::setPage(const std::string& path, Page page) {
    std::lock_guard lock(mutex_);
    pages_[path] = std::move(page);
}

void TestPageServer::hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
}

void TestPageServer::release(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        held_.erase(path);
    }
    // Wakes every waiting request; each rechecks whether its own path is still held.
    released_.notify_all();
}

std::string TestPageServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::size_t TestPageServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

void TestPageServer::serve() {
    std::vector<std::thread> clients;
    while (!stopping_) {
        pollfd pfd{listener_, POLLIN, 0};
        // The 100 ms timeout bounds how long the loop takes to notice `stopping_`.
        if (poll(&pfd, 1, 100) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        clients.emplace_back([this, client] { answer(client); });
    }
    // Client threads are joined only when the server stops, so the vector grows by one per
    // connection.
    for (auto& c : clients) c.join();
}

void TestPageServer::answer(int client) {
    std::string request;
    char buffer[4096];
    // Browsers open connections ahead of their requests: one may stay idle
    // for long on a busy machine. It waits for its request; one that ends
    // without a request gets no answer, since an answer nobody asked for
    // would be read as the answer to the connection's next request.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping_) {
        pollfd pfd{client, POLLIN, 0};
        const int ready = poll(&pfd, 1, 100);
        if (ready == 0) continue;
        if (ready < 0) break;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // No complete head (the peer closed, an error, or stopping): the connection closes unanswered.
    if (request.find("\r\n\r\n") == std::string::npos) {
        close(client);
        return;
    }
    std::string path = "/";
    // "GET /a?b=1 HTTP/1.1" gives start 3 and end 10, so the path is "/a?b=1", cut to "/a" below;
    // with no second space, `end` is npos and the rest is taken.
    if (auto start = request.find(' '); start != std::string::npos) {
        auto end = request.find(' ', start + 1);
        path = request.substr(start + 1, end - start - 1);
    }
    if (auto query = path.find('?'); query != std::string::npos) path.resize(query);
    Page page;
    bool found = false;
    {
        std::unique_lock lock(mutex_);
        // Counted before the hold and for unknown paths as well, so a test can see a request that
        // is still held.
        ++requests_[path];
        if (auto it = pages_.find(path); it != pages_.end()) {
            page = it->second;
            found = true;
        }
        // The mutex is released while waiting, so `release` and the destructor can take it.
        released_.wait(lock, [&] { return stopping_ || !held_.contains(path); });
    }
    if (page.delay.count() > 0) {
        // Sleeps in 20 ms steps so that stopping cuts the delay short; a 50 ms delay sleeps at 0,
        // 20 and 40, which is 60 ms in all.
        for (auto waited = std::chrono::milliseconds(0); waited < page.delay && !stopping_; waited += std::chrono::milliseconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    const std::string body = found ? page.body : std::string("Not found");
    // Any status other than 200 gets the reason "Status": 503 gives "HTTP/1.1 503 Status".
    const std::string statusLine = !found              ? "HTTP/1.1 404 Not Found\r\n"
                                   : page.status == 200 ? "HTTP/1.1 200 OK\r\n"
                                                        : "HTTP/1.1 " + std::to_string(page.status) + " Status\r\n";
    std::string response = statusLine +
                           "Content-Type: " + (found ? page.contentType : "text/plain") + "\r\n" +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n" +
                           "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    // `send` may write only part of the response, so this loops; `MSG_NOSIGNAL` turns a closed
    // peer into an error instead of SIGPIPE.
    while (sent < response.size()) {
        const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    close(client);
}

} // namespace navorel
