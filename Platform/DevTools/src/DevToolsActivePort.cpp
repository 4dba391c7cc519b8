/*
 * Reads the debugging endpoint that Chromium writes into its profile folder, and separately checks
 * whether anything accepts connections on that port on the loopback address. Parsing the file says
 * nothing about whether the browser still runs: a leftover file parses just as well, so callers
 * pair it with the probe.
 */
#include "DevTools/DevToolsActivePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>

namespace navorel {

std::optional<DevToolsEndpoint> readDevToolsActivePort(const std::filesystem::path& userDataDir) {
    std::ifstream in(userDataDir / "DevToolsActivePort");
    std::string portLine;
    std::string pathLine;
    if (!in || !std::getline(in, portLine) || !std::getline(in, pathLine)) return std::nullopt;
    unsigned port = 0;
    auto [end, ec] = std::from_chars(portLine.data(), portLine.data() + portLine.size(), port);
    // The whole first line must be the number: "9222x" or an empty line is rejected, as are 0 and
    // anything above 65535, so the narrowing cast below cannot wrap.
    if (ec != std::errc() || end != portLine.data() + portLine.size() || port == 0 || port > 65535) return std::nullopt;
    if (pathLine.empty() || pathLine.front() != '/') return std::nullopt;
    return DevToolsEndpoint{static_cast<unsigned short>(port), pathLine};
}

bool loopbackPortAnswers(const DevToolsEndpoint& endpoint) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(endpoint.port);
    bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // With a non-blocking socket, EINPROGRESS means the connection is still pending. Poll waits up
    // to 500 ms, and SO_ERROR then tells an accepted connection from a refused one.
    if (!answered && errno == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        if (poll(&pfd, 1, 500) == 1) {
            int error = 0;
            socklen_t length = sizeof error;
            answered = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    close(fd);
    return answered;
}

} // namespace navorel
