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

} // namespace navorel
