/*
 * Implements a loopback HTTP server for tests, which serves one connection at a time on its own
 * thread. serve polls the listener and hands each client to answer, which reads until the blank
 * line and the Content-Length body, records the request under the mutex, and then replies with the
 * status or keeps the socket open. The destructor sets stopping_, joins the thread and only then
 * closes held clients and the listener, so heldClients_ is touched by one thread at a time.
 * refusingAddress and decodeForm are standalone helpers for tests.
 */
#include "support/FormServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace navorel {

namespace {

std::pair<int, unsigned short> listenOnLoopback() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back the one it chose.
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return {fd, ntohs(address.sin_port)};
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

FormServer::FormServer(int status, bool silent) : status_(status), silent_(silent) {
    std::tie(listener_, port_) = listenOnLoopback();
    thread_ = std::thread([this] { serve(); });
}

FormServer::~FormServer() {
    stopping_ = true;
    thread_.join();
    for (const int client : heldClients_) close(client);
    close(listener_);
}

std::vector<FormServer::Request> FormServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void FormServer::serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 50 ms timeout lets the loop see stopping_ soon after the destructor sets it; a
        // timeout or error just loops again.
        if (poll(&waiting, 1, 50) <= 0) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) answer(client);
    }
}

void FormServer::answer(int client) {
    std::string received;
    char chunk[65536];
    Request request;
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    while (true) {
        pollfd readable{client, POLLIN, 0};
        // A 2-second silence or a closed connection ends reading; whatever arrived is still
        // recorded as the request.
        if (poll(&readable, 1, 2000) <= 0) break;
        const auto count = read(client, chunk, sizeof chunk);
        if (count <= 0) break;
        received.append(chunk, static_cast<std::size_t>(count));
        // Headers are parsed once, on the first read that contains the blank line; later reads
        // only add to the body.
        if (headerEnd == std::string::npos) {
            headerEnd = received.find("\r\n\r\n");
            if (headerEnd == std::string::npos) continue;
            std::size_t lineStart = 0;
            bool first = true;
            while (lineStart < headerEnd) {
                const auto lineEnd = received.find("\r\n", lineStart);
                const std::string line = received.substr(lineStart, lineEnd - lineStart);
                lineStart = lineEnd + 2;
                // The request line splits on spaces: "POST /subscribe HTTP/1.1" gives method
                // "POST" and target "/subscribe".
                if (first) {
                    const auto space = line.find(' ');
                    request.method = line.substr(0, space);
                    request.target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
                    first = false;
                    continue;
                }
                const auto colon = line.find(':');
                if (colon == std::string::npos) continue;
                auto value = line.substr(colon + 1);
                // Only leading spaces are stripped from the value; header names are lower-cased so
                // lookups ignore case.
                value.erase(0, value.find_first_not_of(' '));
                request.headers[lowercased(line.substr(0, colon))] = value;
            }
            if (auto it = request.headers.find("content-length"); it != request.headers.end())
                contentLength = std::stoul(it->second);
        }
        // Body bytes are everything after the four-byte blank line: with headerEnd at 100, 110
        // bytes received and Content-Length 10, 110 - 104 = 6 < 10, so it reads again.
        if (received.size() - (headerEnd + 4) >= contentLength) break;
    }
    // The body is everything after the blank line, which may be more than Content-Length if more
    // arrived.
    if (headerEnd != std::string::npos) request.body = received.substr(headerEnd + 4);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    // A silent server records the request but keeps the socket open without a reply, so the client
    // waits until the destructor closes it.
    if (silent_) {
        heldClients_.push_back(client);
        return;
    }
    const std::string response = "HTTP/1.1 " + std::to_string(status_) +
                                 " Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    (void)!write(client, response.data(), response.size());
    close(client);
}

// Binds to get a free port, then closes it, so a connection to the returned address finds nothing
// listening.
std::string refusingAddress() {
    auto [fd, port] = listenOnLoopback();
    close(fd);
    return "http://127.0.0.1:" + std::to_string(port);
}

std::map<std::string, std::string> decodeForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    auto decode = [](const std::string& text) {
        std::string decoded;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "%2B" becomes '+' and a plain '+' becomes a space; a '%' with fewer than two
            // characters after it is kept as is.
            if (text[i] == '%' && i + 2 < text.size()) {
                decoded.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                decoded.push_back(text[i] == '+' ? ' ' : text[i]);
            }
        }
        return decoded;
    };
    std::size_t start = 0;
    // Using <= means an empty body still yields one entry, {"" : ""}; "a=1&b" gives a = "1" and b
    // = "" because a pair without '=' gets an empty value.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const auto pair = body.substr(start, end - start);
        const auto equals = pair.find('=');
        fields[decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : decode(pair.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

} // namespace navorel
