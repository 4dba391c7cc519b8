#include "SocketIO.h"

#include <sys/socket.h>

#include <cerrno>

namespace navorel::socket_io {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

ReadEnd readLine(int fd, std::string& out, std::size_t maxBytes) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadEnd::failed;
        }
        if (n == 0) return ReadEnd::endOfStream;
        const std::string_view chunk(buffer, static_cast<std::size_t>(n));
        if (auto newline = chunk.find('\n'); newline != std::string_view::npos) {
            out.append(chunk.substr(0, newline));
            return out.size() > maxBytes ? ReadEnd::tooLarge : ReadEnd::line;
        }
        out.append(chunk);
        if (out.size() > maxBytes) return ReadEnd::tooLarge;
    }
}

} // namespace navorel::socket_io
