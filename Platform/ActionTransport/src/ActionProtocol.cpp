/*
 * Converts between the JSON lines sent over the action socket and typed values: requests, failure
 * answers and action descriptions. `toJSON` turns a `Request` variant into a line named by
 * `requestNames`, and `readRequest` reads one back, giving a ready-made `badRequest` or
 * `protocolMismatch` answer in place of a request it cannot accept. Only `activate` and `ping`
 * skip the protocol check, so a start of any version can hand over to a running application.
 * `readFailure` and `readActionDescription` read the answers coming back the other way.
 */
#include "ActionTransport/ActionProtocol.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <type_traits>

namespace navorel::ActionProtocol {

using json = nlohmann::json;

// With the `WITH_DEFAULT` variant, a member missing from the line keeps its default-constructed
// value instead of throwing; `readRequest` checks the required text members before these are used.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DescribeRequest, action)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OptionsRequest, action, parameter)

// `kindOf` reads the kind off the alternative's place.
template <RequestKind kind, class Body>
constexpr bool placedAs = std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), Request>, Body>;
// Reordering `Request`'s alternatives or `RequestKind`'s values without the other stops the build
// here, instead of `kindOf` silently naming the wrong kind.
static_assert(placedAs<RequestKind::run, RunRequest> && placedAs<RequestKind::list, ListRequest> &&
              placedAs<RequestKind::describe, DescribeRequest> && placedAs<RequestKind::options, OptionsRequest> &&
              placedAs<RequestKind::activate, ActivateRequest> && placedAs<RequestKind::ping, PingRequest>);

namespace {

// `nameOf` looks kinds up here, so each `RequestKind` needs an entry; the texts are the wire
// names.
constexpr std::array<std::pair<RequestKind, std::string_view>, 6> requestNames{{
    {RequestKind::run, "run"},
    {RequestKind::list, "list"},
    {RequestKind::describe, "describe"},
    {RequestKind::options, "options"},
    {RequestKind::activate, "activate"},
    {RequestKind::ping, "ping"},
}};

// `readFailure` gives up on any "error" text missing from this table.
constexpr std::array<std::pair<FailureKind, std::string_view>, 8> failureNames{{
    {FailureKind::needsValue, "needsValue"},
    {FailureKind::actionError, "actionError"},
    {FailureKind::confirmationRequired, "confirmationRequired"},
    {FailureKind::usage, "usage"},
    {FailureKind::badRequest, "badRequest"},
    {FailureKind::busy, "busy"},
    {FailureKind::quitting, "quitting"},
    {FailureKind::protocolMismatch, "protocolMismatch"},
}};

// Exact, case-sensitive linear search by name; for example "ping" gives `RequestKind::ping` while
// "Ping" gives nullopt.
template <class Kind, std::size_t count>
std::optional<Kind> kindNamed(const std::array<std::pair<Kind, std::string_view>, count>& names, std::string_view name) {
    const auto found = std::ranges::find(names, name, &std::pair<Kind, std::string_view>::second);
    if (found == names.end()) return std::nullopt;
    return found->first;
}

// A member read into `out` when it is there and not null; one of another
// type than `out` throws, which makes the whole message unreadable.
template <class T>
void readMember(const json& object, const char* key, T& out) {
    const auto found = object.find(key);
    if (found != object.end() && !found->is_null()) found->get_to(out);
}
// A missing or null member leaves `out` as it was, usually nullopt; any other value must convert
// to `T`.
template <class T>
void readMember(const json& object, const char* key, std::optional<T>& out) {
    const auto found = object.find(key);
    if (found != object.end() && !found->is_null()) out = found->get<T>();
}

// True only for a present string member; an empty string counts.
bool namesText(const json& line, const char* key) {
    const auto found = line.find(key);
    return found != line.end() && found->is_string();
}

// Takes the line's parameters and arguments, which may be megabytes of text.
RunRequest runRequestFrom(json& line) {
    RunRequest run;
    // A wrong-typed member throws `json::exception`, which `readRequest` catches and answers with
    // `badRequest`.
    readMember(line, "action", run.action);
    // Whether these are objects is the action's preparation's to say, with
    // the parameter names at hand.
    if (const auto parameters = line.find("parameters"); parameters != line.end()) run.parameters = std::move(*parameters);
    if (const auto arguments = line.find("arguments"); arguments != line.end()) run.arguments = std::move(*arguments);
    readMember(line, "workingDirectory", run.workingDirectory);
    readMember(line, "display", run.display);
    // A confirmation that is no answer is no confirmation.
    if (const auto confirmation = line.find("confirmation"); confirmation != line.end() && confirmation->is_boolean()) {
        run.confirmation = confirmation->get<bool>();
    }
    return run;
}

// A second start's hand-over, read whatever its protocol.
std::expected<Request, json> handOverFrom(RequestKind kind, const json& line) {
    // No protocol is checked and only "display" is read; a missing or null display stays empty.
    DisplayVariables display;
    try {
        readMember(line, "display", display);
    } catch (const json::exception& error) {
        return std::unexpected(badRequest(std::string("the request failed: ") + error.what()));
    }
    if (kind == RequestKind::activate) return ActivateRequest{std::move(display)};
    return PingRequest{std::move(display)};
}

} // namespace

// Only variables that are set and non-empty are kept, so with neither set the result is empty and
// `toJSON` leaves "display" out.
DisplayVariables displayOfThisProcess() {
    DisplayVariables display;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value) display[name] = value;
    }
    return display;
}

std::string_view nameOf(RequestKind kind) {
    return std::ranges::find(requestNames, kind, &std::pair<RequestKind, std::string_view>::first)->second;
}

// Takes the request by value so that run parameters and arguments are moved into the line, not
// copied. For example, a `PingRequest` with no display gives {"request":"ping"}, and a
// `DescribeRequest` for "x" gives {"request":"describe","protocol":version,"action":"x"}.
json toJSON(Request request) {
    json line = {{"request", nameOf(kindOf(request))}};
    std::visit(
        [&line](auto&& body) {
            using Body = std::decay_t<decltype(body)>;
            // Asked by every start of the application, whatever its version.
            if constexpr (std::is_same_v<Body, ActivateRequest> || std::is_same_v<Body, PingRequest>) {
                if (!body.display.empty()) line["display"] = body.display;
            } else {
                line["protocol"] = version;
                if constexpr (std::is_same_v<Body, RunRequest>) {
                    line["action"] = body.action;
                    line["parameters"] = std::move(body.parameters);
                    line["arguments"] = std::move(body.arguments);
                    line["workingDirectory"] = body.workingDirectory;
                    if (!body.display.empty()) line["display"] = body.display;
                    if (body.confirmation) line["confirmation"] = *body.confirmation;
                } else if constexpr (!std::is_same_v<Body, ListRequest>) {
                    // Merges the members written by the macro-defined `to_json`; a `ListRequest`
                    // carries only "request" and "protocol".
                    line.update(json(body));
                }
            }
        },
        std::move(request));
    return line;
}

// Checks run in a fixed order: the name, then hand-overs, which skip the protocol check, then the
// protocol, then the required text members, and only then conversion. A missing "protocol"
// compares as null and is reported as naming none.
std::expected<Request, json> readRequest(json line) {
    const auto named = line.find("request");
    if (named == line.end() || !named->is_string()) return std::unexpected(badRequest("the request names no \"request\""));
    const auto kind = kindNamed(requestNames, named->get_ref<const std::string&>());
    if (!kind) return std::unexpected(badRequest("unknown request " + named->dump()));
    if (*kind == RequestKind::activate || *kind == RequestKind::ping) return handOverFrom(*kind, line);

    const auto protocol = line.find("protocol");
    const json requested = protocol == line.end() ? json() : *protocol;
    if (requested != version) return std::unexpected(protocolMismatch(requested));
    if (*kind == RequestKind::list) return ListRequest{};
    // Checked before conversion, because the defaulting `from_json` of describe and options
    // requests would otherwise accept a missing action as empty.
    if (!namesText(line, "action")) {
        return std::unexpected(badRequest("a " + std::string(nameOf(*kind)) + " request names its \"action\""));
    }
    if (*kind == RequestKind::options && !namesText(line, "parameter")) {
        return std::unexpected(badRequest("an options request names its \"parameter\""));
    }
    try {
        switch (*kind) {
        case RequestKind::run: return runRequestFrom(line);
        case RequestKind::describe: return line.get<DescribeRequest>();
        case RequestKind::options: return line.get<OptionsRequest>();
        case RequestKind::list:
        case RequestKind::activate:
        case RequestKind::ping: break;
        }
    } catch (const json::exception& error) {
        return std::unexpected(badRequest(std::string("the request failed: ") + error.what()));
    }
    // Reached only for kinds returned before the switch, which lists them just to cover every
    // value.
    return std::unexpected(badRequest("unknown request " + named->dump()));
}

// Looks only at the "request" name, not at the protocol or the action, so a malformed run line
// still counts.
bool asksToRunAction(const json& line) {
    const auto named = line.find("request");
    return named != line.end() && named->is_string() &&
           named->get_ref<const std::string&>() == nameOf(RequestKind::run);
}

// For example, null gives "the request names none", and 3 gives "the request speaks 3".
nlohmann::json protocolMismatch(const nlohmann::json& requested) {
    return {{"error", "protocolMismatch"},
            {"protocol", version},
            {"message", "the application speaks protocol " + std::to_string(version) + ", the request " +
                            (requested.is_null() ? std::string("names none") : "speaks " + requested.dump())}};
}

// Gives nullopt when the answer is not an object, names no known failure, or has a member of the
// wrong type.
std::optional<Failure> readFailure(const json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto named = answer.find("error");
    if (named == answer.end() || !named->is_string()) return std::nullopt;
    const auto kind = kindNamed(failureNames, named->get_ref<const std::string&>());
    if (!kind) return std::nullopt;
    Failure failure{.kind = *kind};
    try {
        readMember(answer, "message", failure.message);
        readMember(answer, "parameter", failure.parameter);
        readMember(answer, "dialog", failure.dialog);
        readMember(answer, "reason", failure.reason);
        readMember(answer, "blank", failure.blank);
        readMember(answer, "type", failure.type);
        readMember(answer, "code", failure.code);
        readMember(answer, "title", failure.title);
    } catch (const json::exception&) {
        return std::nullopt;  // not an answer this side can read
    }
    // Kept as raw JSON of any type, outside the try, so an odd protocol value never makes the
    // answer unreadable.
    if (const auto protocol = answer.find("protocol"); protocol != answer.end()) failure.protocol = *protocol;
    return failure;
}

namespace {

// Recursive: an object under "element" adds one nested kind, so a list of lists of strings becomes
// a chain two deep. An "element" that is not an object is ignored.
KindDescription kindFrom(const json& object) {
    KindDescription kind;
    readMember(object, "kind", kind.kind);
    readMember(object, "type", kind.type);
    if (const auto element = object.find("element"); element != object.end() && element->is_object()) {
        kind.element.push_back(kindFrom(*element));
    }
    return kind;
}

ParameterDescription parameterFrom(const json& object) {
    ParameterDescription parameter;
    readMember(object, "name", parameter.name);
    // The kind members sit on the parameter object itself.
    parameter.kind = kindFrom(object);
    readMember(object, "optional", parameter.optional);
    readMember(object, "default", parameter.byDefault);
    readMember(object, "title", parameter.title);
    readMember(object, "description", parameter.description);
    // {"sections": [{"title": …, "items": [{"value": …, "title": …}]}], "default": …}
    if (const auto options = object.find("options"); options != object.end() && options->is_object()) {
        json sections = json::array();
        readMember(*options, "sections", sections);
        // A "sections" or "items" member that is not an array throws here and fails the whole
        // description. Choices from all sections are flattened in order, and section titles and
        // the options' "default" are dropped.
        for (const auto& section : sections.get_ref<const json::array_t&>()) {
            json items = json::array();
            readMember(section, "items", items);
            for (const auto& item : items.get_ref<const json::array_t&>()) {
                Choice choice;
                readMember(item, "value", choice.value);
                readMember(item, "title", choice.title);
                parameter.choices.push_back(std::move(choice));
            }
        }
    }
    return parameter;
}

} // namespace

// Every conversion error becomes a message string; missing or null "parameters" gives an action
// without parameters.
std::expected<ActionDescription, std::string> readActionDescription(const json& value) {
    if (!value.is_object()) return std::unexpected("the action's description is not an object");
    try {
        ActionDescription action;
        readMember(value, "name", action.name);
        readMember(value, "title", action.title);
        if (const auto parameters = value.find("parameters"); parameters != value.end() && !parameters->is_null()) {
            for (const auto& parameter : parameters->get_ref<const json::array_t&>()) {
                action.parameters.push_back(parameterFrom(parameter));
            }
        }
        return action;
    } catch (const json::exception& error) {
        return std::unexpected(std::string("the action's description could not be read: ") + error.what());
    }
}

} // namespace navorel::ActionProtocol
