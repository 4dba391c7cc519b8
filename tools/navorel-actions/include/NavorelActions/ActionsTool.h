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
};

// navorel-actions list
// navorel-actions options <Action> <parameter>
// navorel-actions run <Action> [--param name=value ...] [--params JSON]
int runActionsTool(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment);

} // namespace navorel
