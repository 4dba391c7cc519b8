#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace navorel {

// The messages between the front end and the application: one JSON object per
// line, one request and one answer per connection.
//
//   {"request": "run", "protocol": 2, "action": <name>,
//    "parameters": {<name>: <JSON value>, ...},
//    "arguments": {<name>: <text as typed on a command line>, ...},
//    "workingDirectory": <folder that relative file paths start from>}
//       with "confirmation": true or false once the user answered the
//       action's confirmation request
//   {"request": "list", "protocol": 2}                         every action
//   {"request": "describe", "protocol": 2, "action": <name>}   one action
//   {"request": "options", "protocol": 2, "action": <name>, "parameter": <name>}
//   {"request": "activate"}   a second start hands over to the running application
//   {"request": "ping"}
//
// Action names may leave out their "QxNv_Release_" prefix. An answer is
// {"value": ...} or {} on success, or a failure object whose "error" is
// "needsValue", "actionError", "confirmationRequired" (with the action's
// "title"), "usage", "badRequest", "busy" (the request was not read: ask
// again) or "protocolMismatch" (with the application's "protocol"): a
// request of another protocol is never guessed at.
namespace ActionProtocol {

// Raised whenever a request or answer changes meaning.
inline constexpr int version = 2;

// The parameters are taken, not copied: they may hold megabytes of page text.
inline nlohmann::json runRequest(const std::string& action, nlohmann::json parameters) {
    return {{"request", "run"}, {"protocol", version}, {"action", action}, {"parameters", std::move(parameters)}};
}
inline nlohmann::json listRequest() { return {{"request", "list"}, {"protocol", version}}; }
inline nlohmann::json describeRequest(const std::string& action) {
    return {{"request", "describe"}, {"protocol", version}, {"action", action}};
}
inline nlohmann::json optionsRequest(const std::string& action, const std::string& parameter) {
    return {{"request", "options"}, {"protocol", version}, {"action", action}, {"parameter", parameter}};
}
inline nlohmann::json activateRequest() { return {{"request", "activate"}}; }
inline nlohmann::json pingRequest() { return {{"request", "ping"}}; }

inline nlohmann::json badRequest(const std::string& message) { return {{"error", "badRequest"}, {"message", message}}; }
// The application did not read the request: it had too many connections
// waiting. Asking again in a moment is safe.
inline nlohmann::json busy(const std::string& message) { return {{"error", "busy"}, {"message", message}}; }
inline nlohmann::json protocolMismatch(const nlohmann::json& requested) {
    return {{"error", "protocolMismatch"},
            {"protocol", version},
            {"message", "the application speaks protocol " + std::to_string(version) + ", the request " +
                            (requested.is_null() ? std::string("names none") : "speaks " + requested.dump())}};
}

// The longest an action may run: a script run's time limit, which bounds
// every wait an action makes in the browser.
inline constexpr double longestActionSeconds = 120;
// How long a front end waits for its answer before it takes the application
// for stopped or hung: the longest action, with room for starting a browser
// and for a busy machine.
inline constexpr double answerTimeoutSeconds = longestActionSeconds + 30;

} // namespace ActionProtocol

} // namespace navorel
