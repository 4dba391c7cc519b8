#pragma once

#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/UniqueFd.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <string>

namespace navorel {

struct ConnectFailure {
    // True when nothing listens on the socket: the application is not running.
    bool notRunning;
    std::string message;
};

std::expected<UniqueFd, ConnectFailure> connectToActionSocket(const std::filesystem::path& socketPath);

// Sends one request on a fresh connection and waits for its answer, at most
// `answerTimeoutSeconds`: an application that is stopped or hung never answers.
std::expected<nlohmann::json, std::string> exchangeRequest(UniqueFd connection, const nlohmann::json& request,
                                                           double answerTimeoutSeconds = ActionProtocol::answerTimeoutSeconds);

// Why an exchange brought no answer.
struct ExchangeFailure {
    // The application closed the connection before it had read the whole
    // request (it was quitting, or was ended), so nothing of it ran and it
    // may be sent again. The system tells: a Unix socket closed with bytes
    // still unread in it, or never accepted, resets its peer's connection,
    // where one closed after reading everything ends it cleanly. The
    // application never acts on a request it has not read to its end.
    bool requestUnread = false;
    std::string message;
};

// The same, with the answer as the application sent it, not yet parsed.
std::expected<std::string, ExchangeFailure> exchangeRequestForText(
    UniqueFd connection, const nlohmann::json& request, double answerTimeoutSeconds = ActionProtocol::answerTimeoutSeconds);

// An answer's text as the object every answer is.
std::expected<nlohmann::json, std::string> parsedAnswer(const std::string& answerText);

} // namespace navorel
