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

// The same, with the answer as the application sent it, not yet parsed.
std::expected<std::string, std::string> exchangeRequestForText(UniqueFd connection, const nlohmann::json& request,
                                                               double answerTimeoutSeconds = ActionProtocol::answerTimeoutSeconds);

// An answer's text as the object every answer is.
std::expected<nlohmann::json, std::string> parsedAnswer(const std::string& answerText);

} // namespace navorel
