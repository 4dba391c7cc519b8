#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace navorel {

// The messages between the front end and the application: one JSON object per
// line, one request and one answer per connection.
//
//   {"request": "run", "protocol": 2, "action": <name>,
//    "parameters": {<name>: <JSON value>, ...},
//    "arguments": {<name>: <text as typed on a command line>, ...},
//    "workingDirectory": <folder that relative file paths start from>,
//    "display": {"DISPLAY": <X display>, "WAYLAND_DISPLAY": <Wayland display>}}
//       with "confirmation": true or false once the user answered the
//       action's confirmation request; "display" holds the front end's
//       display variables that are set, and is left out when none is
//   {"request": "list", "protocol": 2}                         every action
//   {"request": "describe", "protocol": 2, "action": <name>}   one action
//   {"request": "options", "protocol": 2, "action": <name>, "parameter": <name>}
//   {"request": "activate"}   a second start hands over to the running application
//   {"request": "ping"}       as does a hidden one, which asks for no window
//       both with "display" as a run request has it: a second start on a
//       display takes the place of an application that runs without one
//
// Action names may leave out their "QxNv_Release_" prefix, and an action
// may be named by its title instead. An answer is
// {"value": ...} or {} on success, or a failure object whose "error" is
// "needsValue" (with "blank": true when the value given holds only white
// space), "actionError", "confirmationRequired" (with the action's
// "title"), "usage", "badRequest", "busy" (the request was not read: ask
// again), "quitting" (the request was not run: the application runs without
// a display and quits so that one started on the display of the front end or
// second start takes its place; ask that one once this one has gone) or "protocolMismatch"
// (with the application's "protocol"): a request of another protocol is
// never guessed at.
//
// The requests and answers are read and written here only, as the types below.
namespace ActionProtocol {

// Raised whenever a request or answer changes meaning.
inline constexpr int version = 2;

// ---------------------------------------------------------------------------
// Requests

// The variables of an environment that name a display, "DISPLAY" and
// "WAYLAND_DISPLAY", those that are set and not empty: none where no window
// can be shown, as for a scheduled job or a shell over ssh.
using DisplayVariables = std::map<std::string, std::string>;
// This process's.
DisplayVariables displayOfThisProcess();

// In the order of `Request`'s alternatives.
enum class RequestKind { run, list, describe, options, activate, ping };

struct RunRequest {
    std::string action;
    // Names and JSON values; kept as JSON, since each parameter reads its own.
    nlohmann::json parameters = nlohmann::json::object();
    // Names and command-line texts, converted by each parameter's kind.
    nlohmann::json arguments = nlohmann::json::object();
    std::string workingDirectory = "/";
    // The display the front end runs on, as its environment names it.
    DisplayVariables display;
    // The user's answer, once the front end asked for a confirmation.
    std::optional<bool> confirmation;
};
struct ListRequest {};
struct DescribeRequest {
    std::string action;
};
struct OptionsRequest {
    std::string action;
    std::string parameter;
};
// A second start's hand-over, with the display it was started on.
struct ActivateRequest {
    DisplayVariables display;
};
struct PingRequest {
    DisplayVariables display;
};

using Request = std::variant<RunRequest, ListRequest, DescribeRequest, OptionsRequest, ActivateRequest, PingRequest>;

inline RequestKind kindOf(const Request& request) { return static_cast<RequestKind>(request.index()); }
// The request's name on the wire: "run", "list", …
std::string_view nameOf(RequestKind kind);

// The request as it travels. A run request's parameters are taken, not
// copied: they may hold megabytes of page text.
nlohmann::json toJSON(Request request);

// A request read from its line, or the failure answer that tells the front
// end what is wrong with it. Activation and pings are read whatever the
// protocol, since every start of the application asks them.
std::expected<Request, nlohmann::json> readRequest(nlohmann::json line);

// Whether a line asks to run an action, known before it is read as a request:
// an action may take minutes, every other request milliseconds.
bool asksToRunAction(const nlohmann::json& line);

inline nlohmann::json runRequest(const std::string& action, nlohmann::json parameters) {
    return toJSON(RunRequest{.action = action, .parameters = std::move(parameters)});
}
inline nlohmann::json listRequest() { return toJSON(ListRequest{}); }
inline nlohmann::json describeRequest(const std::string& action) { return toJSON(DescribeRequest{action}); }
inline nlohmann::json optionsRequest(const std::string& action, const std::string& parameter) {
    return toJSON(OptionsRequest{action, parameter});
}
inline nlohmann::json activateRequest(DisplayVariables display = {}) { return toJSON(ActivateRequest{std::move(display)}); }
inline nlohmann::json pingRequest(DisplayVariables display = {}) { return toJSON(PingRequest{std::move(display)}); }

// ---------------------------------------------------------------------------
// Answers

enum class FailureKind { needsValue, actionError, confirmationRequired, usage, badRequest, busy, quitting, protocolMismatch };

// A failure answer as read; the fields that its kind does not carry stay empty.
struct Failure {
    FailureKind kind = FailureKind::badRequest;
    // usage, badRequest, busy, quitting, protocolMismatch, actionError
    std::string message;
    // needsValue: the parameter, its question, why a value given was refused,
    // and whether the value given was blank, which asks for one as a missing
    // value does
    std::string parameter;
    std::optional<std::string> dialog;
    std::optional<std::string> reason;
    bool blank = false;
    // actionError: the error type's name and its case
    std::string type;
    std::string code;
    // confirmationRequired: the action's title, which the user is asked by
    std::optional<std::string> title;
    // protocolMismatch: the protocol the application speaks
    nlohmann::json protocol;
};

// The failure an answer reports; none for a success, and none for a failure
// of a kind this side does not know.
std::optional<Failure> readFailure(const nlohmann::json& answer);

inline nlohmann::json badRequest(const std::string& message) { return {{"error", "badRequest"}, {"message", message}}; }
// The application did not read the request: it had too many connections
// waiting. Asking again in a moment is safe.
inline nlohmann::json busy(const std::string& message) { return {{"error", "busy"}, {"message", message}}; }
// The application runs without a display and quits, so that one started on
// the display of the request's front end takes its place; it did not run
// the request.
inline nlohmann::json quitting(const std::string& message) { return {{"error", "quitting"}, {"message", message}}; }
nlohmann::json protocolMismatch(const nlohmann::json& requested);

// A run request asked again with the user's answer to the action's
// confirmation request.
inline void setConfirmation(nlohmann::json& runRequest, bool confirmed) { runRequest["confirmation"] = confirmed; }

// The answer to a describe request, as the front end shows it. Titles and
// descriptions are texts or localised text objects; values stay JSON.
struct Choice {
    nlohmann::json value;
    nlohmann::json title = "";
};
// What a parameter takes: {"kind": …, "type": …, "element": …} in the
// parameter's own object.
struct KindDescription {
    std::string kind = "value";  // "text", "integer", "enum", "entity", "list", …
    std::string type;            // an enumeration's or entity's type name
    std::vector<KindDescription> element;  // a list's element kind: none or one
};
struct ParameterDescription {
    std::string name;
    KindDescription kind;
    bool optional = false;
    nlohmann::json byDefault;
    nlohmann::json title = "";
    std::optional<nlohmann::json> description;
    // The choices offered, of every section in order; none without options.
    std::vector<Choice> choices;
};
struct ActionDescription {
    std::string name;
    nlohmann::json title = "";
    std::vector<ParameterDescription> parameters;
};
std::expected<ActionDescription, std::string> readActionDescription(const nlohmann::json& value);

// The longest an action may run: a script run's time limit, which bounds
// every wait an action makes in the browser.
inline constexpr double longestActionSeconds = 120;
// How long a front end waits for its answer before it takes the application
// for stopped or hung: the longest action, with room for starting a browser
// and for a busy machine.
inline constexpr double answerTimeoutSeconds = longestActionSeconds + 30;

} // namespace ActionProtocol

} // namespace navorel
