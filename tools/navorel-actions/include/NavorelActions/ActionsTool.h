#pragma once

#include "Intents/ActionRegistry.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace navorel {

// Exit codes of `navorel-actions`; each failure also writes a JSON object with
// its "error" to standard error.
enum ActionsToolExit : int {
    exitSuccess = 0,
    exitActionError = 1,   // {"error": "actionError", "type", "code", "message"}
    exitUsageError = 2,    // {"error": "usage", "message"} (also a request the application refused)
    exitNeedsValue = 3,    // {"error": "needsValue", "parameter", "dialog"}
    exitUnavailable = 4,   // {"error": "unavailable", "message"}: the application could not be reached
};

struct ActionsToolEnvironment {
    const ActionRegistry& registry;
    std::ostream& out;
    std::ostream& err;
    // Sends one request to the application and answers its reply.
    std::function<std::expected<nlohmann::json, std::string>(const nlohmann::json& request)> send;
    // Asks the person at the terminal to confirm the titled action; empty
    // when nobody can be asked, which counts as declining.
    std::function<bool(const std::string& actionTitle)> askConfirmation;
};

// The question on standard error, the answer from standard input, when
// standard input is a terminal; empty otherwise. Anything but yes declines.
std::function<bool(const std::string& actionTitle)> terminalConfirmation();

// navorel-actions list
// navorel-actions options <Action> <parameter>
// navorel-actions run <Action> [--param name=value ...] [--params JSON] [--confirm]
//   --confirm answers yes to the action's confirmation request beforehand.
int runActionsTool(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment);

} // namespace navorel
