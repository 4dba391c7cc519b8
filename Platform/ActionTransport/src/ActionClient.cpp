/*
 * Connects to the application's Unix socket and carries one request on one connection. The request
 * goes out as a single JSON line, the writing side is then shut, and one answer line is read back
 * within a time limit. `exchangeRequestForText` keeps the answer as text and tells whether an
 * unanswered request may be sent again; `parsedAnswer` turns that text into an object;
 * `exchangeRequest` chains the two and keeps only a failure's message. Each exchange takes its
 * connection by value and so uses it once.
 */
#include "ActionTransport/ActionClient.h"

#include "ActionTransport/SocketIO.h"
#include "BoundedJSON/BoundedJSON.h"
#include "Concurrency/ContinuousClock.h"
#include "SocketFolders/SocketFolders.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace navorel {

std::expected<UniqueFd, ConnectFailure> connectToActionSocket(const std::filesystem::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length check must come before `strcpy`: `sun_path` is a fixed array that a longer path
    // would overrun.
    if (!socketPathFits(socketPath)) {
        return std::unexpected(ConnectFailure{false, "the socket path " + socketPath.string() + " is too long"});
    }
    std::strcpy(address.sun_path, socketPath.c_str());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid()) return std::unexpected(ConnectFailure{false, std::string("cannot create a socket: ") + std::strerror(errno)});
    int result;
    // Retried only while a signal interrupts the call; any other error ends the loop with `errno`
    // still set.
    while ((result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address)) != 0 && errno == EINTR) {}
    if (result != 0) {
        // A missing socket file or a file with no listener behind it both mean nothing serves;
        // other errors, such as a denied permission, keep `notRunning` false.
        const bool notRunning = errno == ENOENT || errno == ECONNREFUSED;
        return std::unexpected(ConnectFailure{notRunning, "cannot connect to " + socketPath.string() + ": " + std::strerror(errno)});
    }
    return fd;
}

std::expected<std::string, ExchangeFailure> exchangeRequestForText(UniqueFd connection, const nlohmann::json& request,
                                                                   double answerTimeoutSeconds) {
    // Compact output holds no line break, so the added '\n' is the request's only one; invalid
    // UTF-8 is replaced rather than thrown on.
    auto text = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    if (!socket_io::writeAll(connection.get(), text)) {
        const std::string sendError = std::strerror(errno);
        // An application too busy to read the request says so before it
        // closes the connection, and that answer is still there to read.
        std::string refusal;
        // Waits at most one second for a refusal of up to 64 KiB.
        if (socket_io::readLine(connection.get(), refusal, 1u << 16, ContinuousClock::now() + 1) == socket_io::ReadEnd::line)
            return refusal;
        // Its end never went out, so the application never had it whole.
        return std::unexpected(ExchangeFailure{true, "cannot send the request: " + sendError});
    }
    ::shutdown(connection.get(), SHUT_WR);
    std::string answerText;
    // Counted from when the request was sent, so the time spent sending does not shorten the wait.
    const double deadline = ContinuousClock::now() + answerTimeoutSeconds;
    const auto end = socket_io::readLine(connection.get(), answerText, std::size_t{1} << 31, deadline);
    if (end == socket_io::ReadEnd::timedOut) {
        return std::unexpected(ExchangeFailure{false, "the application did not answer within " +
                                                          std::to_string(static_cast<long>(std::ceil(answerTimeoutSeconds))) +
                                                          " seconds; it may be stopped or hung"});
    }
    if (end == socket_io::ReadEnd::failed) {
        const int error = errno;
        // Only a reset before any answer byte arrived marks the request unread; a reset partway
        // through an answer does not.
        return std::unexpected(ExchangeFailure{error == ECONNRESET && answerText.empty(),
                                               std::string("cannot read the answer: ") + std::strerror(error)});
    }
    // The stream ended cleanly before any answer byte, so the request may have run.
    if (answerText.empty()) return std::unexpected(ExchangeFailure{false, "the application closed the connection without an answer"});
    return answerText;
}

std::expected<nlohmann::json, std::string> parsedAnswer(const std::string& answerText) {
    auto answer = parseBoundedJSON(answerText);
    if (answer.is_discarded() || !answer.is_object()) return std::unexpected("the application's answer is not a JSON object");
    return answer;
}

std::expected<nlohmann::json, std::string> exchangeRequest(UniqueFd connection, const nlohmann::json& request,
                                                           double answerTimeoutSeconds) {
    const auto text = exchangeRequestForText(std::move(connection), request, answerTimeoutSeconds);
    if (!text) return std::unexpected(text.error().message);
    return parsedAnswer(*text);
}

} // namespace navorel
