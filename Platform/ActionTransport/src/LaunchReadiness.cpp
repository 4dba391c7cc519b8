/*
 * Lets a launcher wait until a started process is ready. `makeReadinessChannel` makes a connected
 * socket pair; the started process finds its end through `takeReadinessDescriptor` and sends one
 * byte with `announceReadiness`. On the other end, `awaitReadiness` reports whether the byte came,
 * is still awaited or will never come.
 */
#include "ActionTransport/LaunchReadiness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace navorel {

std::expected<ReadinessChannel, std::string> makeReadinessChannel() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return std::unexpected(std::string("cannot make a socket pair: ") + std::strerror(errno));
    return ReadinessChannel{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

Readiness awaitReadiness(const UniqueFd& frontEnd, double seconds) {
    pollfd readable{frontEnd.get(), POLLIN, 0};
    // Rounded up, so 0.0015 seconds waits 2 ms; zero or less polls without waiting.
    const int milliseconds = seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000));
    const int ready = ::poll(&readable, 1, milliseconds);
    if (ready <= 0) return Readiness::waiting;  // a signal counts as time passed: the caller asks again
    char byte = 0;
    ssize_t count = 0;
    do {
        count = ::read(frontEnd.get(), &byte, 1);
    } while (count < 0 && errno == EINTR);
    // A read of zero bytes means the other end closed without announcing.
    return count == 1 ? Readiness::ready : Readiness::ended;
}

std::optional<UniqueFd> takeReadinessDescriptor() {
    const char* text = std::getenv(readinessVariable);
    if (!text) return std::nullopt;
    const std::string_view digits(text);
    int descriptor = -1;
    // Only text that is entirely a decimal number is accepted, so "12x" fails. The variable is
    // removed either way, so children never inherit it.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), descriptor);
    ::unsetenv(readinessVariable);
    // Only a socket above the standard three is ours to write to and close.
    struct stat status {};
    if (error != std::errc() || end != digits.data() + digits.size() || descriptor <= 2 ||
        ::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::nullopt;
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return UniqueFd(descriptor);
}

void announceReadiness(UniqueFd descriptor) {
    const char byte = 1;
    // `MSG_NOSIGNAL` keeps a closed peer from raising SIGPIPE; the descriptor closes when
    // `descriptor` goes out of scope.
    while (::send(descriptor.get(), &byte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

} // namespace navorel
