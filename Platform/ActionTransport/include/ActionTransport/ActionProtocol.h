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

} // namespace ActionProtocol

} // namespace navorel
