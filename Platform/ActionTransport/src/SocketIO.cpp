/*
 * Writes whole buffers and reads single lines on a socket, each against a deadline given in
 * `ContinuousClock` seconds. Both retry interrupted calls and wait with `poll` for no longer than
 * the time left.
 */
#include "ActionTransport/SocketIO.h"

#include "Concurrency/ContinuousClock.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace navorel::socket_io {

// Keeps sending after partial writes; on `EAGAIN` it waits for room until the deadline. Each wait
// is capped at one hour (3.6e6 ms) so the timeout fits in an int.
bool writeAll(int fd, const std::string& bytes, double deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const double left = deadline - ContinuousClock::now();
        if (left <= 0) return false;
        pollfd room{fd, POLLOUT, 0};
        ::poll(&room, 1, static_cast<int>(std::min(std::ceil(left * 1000), 3.6e6)));
    }
    return true;
}

// Appends to `out`, so callers pass it empty, and stops at the first newline, which is not stored.
// A line exactly `maxBytes` long is still `line`; one byte more gives `tooLarge`.
ReadEnd readLine(int fd, std::string& out, std::size_t maxBytes, double deadline) {
    char buffer[16384];
    for (;;) {
        const double left = deadline - ContinuousClock::now();
        if (left <= 0) return ReadEnd::timedOut;
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(std::min(std::ceil(left * 1000), 3.6e6)));
        if (ready < 0 && errno != EINTR) return ReadEnd::failed;
        // A zero result means the wait ran out, so the loop checks the deadline again.
        if (ready <= 0) continue;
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
