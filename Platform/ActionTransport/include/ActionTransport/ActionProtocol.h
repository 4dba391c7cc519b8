#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace navorel {

// The messages between the front end and the application: one JSON object per
// line, one request and one answer per connection.
//
//   {"request": "run", "action": <name>, "parameters": {<name>: <value>, ...}}
//       with "confirmation": true or false once the user answered the
//       action's confirmation request
//   {"request": "activate"}   a second start hands over to the running application
//   {"request": "ping"}
//
// An answer is {"value": ...} or {} on success, or a failure object whose
// "error" is "needsValue", "actionError", "confirmationRequired", "usage" or
// "badRequest".
namespace ActionProtocol {

inline nlohmann::json runRequest(const std::string& action, const nlohmann::json& parameters) {
    return {{"request", "run"}, {"action", action}, {"parameters", parameters}};
}
inline nlohmann::json activateRequest() { return {{"request", "activate"}}; }
inline nlohmann::json pingRequest() { return {{"request", "ping"}}; }

inline nlohmann::json badRequest(const std::string& message) { return {{"error", "badRequest"}, {"message", message}}; }

// The longest an action may run: a script run's time limit, which bounds
// every wait an action makes in the browser.
inline constexpr double longestActionSeconds = 120;
// How long a front end waits for its answer before it takes the application
// for stopped or hung: the longest action, with room for starting a browser
// and for a busy machine.
inline constexpr double answerTimeoutSeconds = longestActionSeconds + 30;

} // namespace ActionProtocol

} // namespace navorel
