#include "Main/ActionService.h"

#include "ActionTransport/ActionProtocol.h"
#include "BrowserHandling/BrowserEntityQuery.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextQuery.h"
#include "Intents/IntentValue.h"
#include "Logging/SystemLog.h"
#include "Main/ActionNames.h"
#include "Main/CommandLineValues.h"
#include "StringExtensions/StringExtensions.h"

#include <optional>
#include <string>

namespace navorel {

namespace {

const SystemLog& serviceLog() {
    static const SystemLog log("ActionService");
    return log;
}

// What the log says about an outcome: its kind and size, never its content,
// which may be a whole page's text or a form's values. The size is read off
// the value (a text's bytes, a list's items), not from a second serialisation
// of what may be megabytes.
std::string outcomeSummary(const nlohmann::json& answer) {
    auto value = answer.find("value");
    if (value == answer.end()) return "returned nothing";
    const std::string kind = std::string("returned a ") + value->type_name();
    if (value->is_string()) return kind + " of " + std::to_string(value->get_ref<const std::string&>().size()) + " bytes";
    if (value->is_array() || value->is_object()) return kind + " of " + std::to_string(value->size()) + " items";
    return kind;
}

// A failure as the log keeps it: its kind and code, and the parameter it
// concerns, never the message, which may quote what the user gave.
void logFailure(const std::string& action, const ActionFailure& failure) {
    if (const auto* error = std::get_if<ActionError>(&failure)) {
        serviceLog().error(action + " failed: " + error->type + "." + error->code);
    } else if (const auto* needed = std::get_if<NeedsValueError>(&failure)) {
        serviceLog().notice(action + " needs a value for its parameter " + needed->parameter);
    } else if (std::holds_alternative<UsageError>(failure)) {
        serviceLog().notice(action + " refused its parameters");
    } else {
        serviceLog().info(action + " answered confirmationRequired");
    }
}

// A front end's display as a person names it.
std::string displayNamed(const ActionProtocol::DisplayVariables& display) {
    if (const auto x11 = display.find("DISPLAY"); x11 != display.end()) return "the X display " + x11->second;
    return "the Wayland display " + display.begin()->second;
}

nlohmann::json usage(const std::string& message) { return toJSON(ActionFailure(UsageError{message})); }

// A tab, a window or a browser given by its identifier, as the JSON object an
// action takes it back as; other values as they are.
std::expected<nlohmann::json, std::string> withEntityFound(const ParameterBase& parameter, nlohmann::json value) {
    const auto kind = parameter.valueKind();
    if (!value.is_string() || kind.kind != ParameterKind::entity) return value;
    const std::string& type = kind.typeName;
    const auto identifier = value.get<std::string>();
    std::optional<nlohmann::json> found;
    if (type == IntentValueTraits<BrowserTabEntity>::typeName()) {
        if (auto tab = browserTabForIdentifier(identifier)) found = IntentValueTraits<BrowserTabEntity>::encode(*tab);
    } else if (type == IntentValueTraits<BrowserWindowEntity>::typeName()) {
        if (auto window = browserWindowForIdentifier(identifier)) found = IntentValueTraits<BrowserWindowEntity>::encode(*window);
    } else if (type == IntentValueTraits<TargetContext>::typeName()) {
        // A browser that is not there is named, with the ones that are. A
        // program that does not run is one the action will start, when it
        // is installed.
        auto browser = browserForIdentifier(identifier);
        if (!browser && !parameter.takesAnyProgram()) return std::unexpected(unknownBrowserMessage(identifier));
        if (!browser) {
            auto program = installedProgram(identifier);
            if (!program) return std::unexpected(program.error());
            browser = std::move(*program);
        }
        found = IntentValueTraits<TargetContext>::encode(*browser);
    } else {
        return value;  // the entity's own query finds it, if it has one
    }
    if (!found) return std::unexpected("no " + type + " has the identifier " + value.dump());
    return *found;
}

// A value given as JSON in the form the command line's text would take:
// an entity's identifier may be a number (a key's code), and a file a path,
// as they may on the command line.
std::expected<nlohmann::json, std::string> asCommandLineWouldTake(const ParameterBase& parameter, nlohmann::json value,
                                                                   const std::filesystem::path& workingDirectory) {
    const auto kind = parameter.valueKind().kind;
    if (kind == ParameterKind::entity && value.is_number_integer()) return value.dump();
    if (kind == ParameterKind::file && value.is_string()) return fileValueAt(value.get<std::string>(), workingDirectory);
    return value;
}

// The run request's values as JSON: "parameters" as they stand, with
// "arguments" (command-line text) converted by each parameter's kind on top.
// Values of a fixed list are checked here, so that the error lists them.
std::expected<nlohmann::json, std::string> requestedValues(AppIntent& action, const std::string& name,
                                                            ActionProtocol::RunRequest& request) {
    nlohmann::json values = std::move(request.parameters);
    if (!values.is_object()) return std::unexpected(std::string("the parameters are a JSON object of names and values"));
    const auto& arguments = request.arguments;
    if (!arguments.is_object()) return std::unexpected(std::string("the arguments are a JSON object of names and texts"));
    const std::filesystem::path workingDirectory = request.workingDirectory;
    for (const auto& [key, text] : arguments.items()) {
        const auto* parameter = action.parameter(key);
        if (!parameter) return std::unexpected(unknownParameterMessage(action, name, key));
        if (!text.is_string()) return std::unexpected("the argument \"" + key + "\" is not text");
        auto value = commandLineValue(*parameter, text.get<std::string>(), workingDirectory);
        if (!value) return std::unexpected("parameter \"" + key + "\": " + value.error());
        values[key] = std::move(*value);
    }
    for (auto& [key, value] : values.items()) {
        const auto* parameter = action.parameter(key);
        if (!parameter) continue;  // named as such when the action is filled
        auto taken = asCommandLineWouldTake(*parameter, std::move(value), workingDirectory);
        if (!taken) return std::unexpected("parameter \"" + key + "\": " + taken.error());
        value = std::move(*taken);
        if (auto allowed = checkAllowedValue(*parameter, value); !allowed) {
            return std::unexpected("parameter \"" + key + "\": " + allowed.error());
        }
        auto found = withEntityFound(*parameter, std::move(value));
        if (!found) return std::unexpected("parameter \"" + key + "\": " + found.error());
        value = std::move(*found);
    }
    return values;
}

// What a person needs beside an action's error to do better, where the
// error alone leaves it out: an action aimed at the frontmost program when
// that is no browser may name any program instead.
std::optional<std::string> hintFor(AppIntent& action, const ActionFailure& failure) {
    const auto* error = std::get_if<ActionError>(&failure);
    if (!error || error->code != "frontAppIsNotABrowser") return std::nullopt;
    const auto* target = action.parameter("targetContext");
    if (!target || !target->takesAnyProgram()) return std::nullopt;
    return std::string("The frontmost program counts only when it is a supported browser; to work on any other "
                       "program, name it by its desktop-file id: --param targetContext=org.xfce.mousepad");
}

} // namespace

ActionService::ActionService(const ActionRegistry& registry, ActivateApplication activateApplication,
                             MakeWayForADisplay makeWayForADisplay)
    : registry_(registry),
      activateApplication_(std::move(activateApplication)),
      makeWayForADisplay_(std::move(makeWayForADisplay)) {}

nlohmann::json ActionService::answer(nlohmann::json line) const {
    auto request = ActionProtocol::readRequest(std::move(line));
    if (!request) return std::move(request.error());
    switch (ActionProtocol::kindOf(*request)) {
    case ActionProtocol::RequestKind::activate:
        return handOver(std::get<ActionProtocol::ActivateRequest>(*request).display, true);
    case ActionProtocol::RequestKind::ping: return handOver(std::get<ActionProtocol::PingRequest>(*request).display, false);
    case ActionProtocol::RequestKind::list: return {{"value", registry_.describe()}};
    case ActionProtocol::RequestKind::describe: return describe(std::get<ActionProtocol::DescribeRequest>(*request));
    case ActionProtocol::RequestKind::options: return options(std::get<ActionProtocol::OptionsRequest>(*request));
    case ActionProtocol::RequestKind::run: return run(std::get<ActionProtocol::RunRequest>(*request));
    }
    return ActionProtocol::badRequest("unknown request");
}

nlohmann::json ActionService::describe(const ActionProtocol::DescribeRequest& request) const {
    const auto name = resolveActionName(registry_, request.action);
    if (!name) return usage(name.error());
    return {{"value", registry_.describe(*name)}};
}

nlohmann::json ActionService::options(const ActionProtocol::OptionsRequest& request) const {
    const auto name = resolveActionName(registry_, request.action);
    if (!name) return usage(name.error());
    const auto action = registry_.make(*name);
    const auto* parameter = action->parameter(request.parameter);
    if (!parameter) return usage(unknownParameterMessage(*action, *name, request.parameter));
    if (!parameter->hasOptions()) return usage("the parameter \"" + request.parameter + "\" offers no options");
    return {{"value", parameter->optionsJSON()}};
}

std::optional<nlohmann::json> ActionService::madeWayFor(const ActionProtocol::DisplayVariables& display,
                                                        const std::string& what) const {
    if (!makeWayForADisplay_ || display.empty()) return std::nullopt;
    const std::string named = displayNamed(display);
    serviceLog().info("Quitting, so that one started on " + named + " " + what);
    makeWayForADisplay_();
    return ActionProtocol::quitting("Navorel runs without a display and quits, so that one started on " + named + " " +
                                    what);
}

nlohmann::json ActionService::handOver(const ActionProtocol::DisplayVariables& display, bool byAPerson) const {
    // A window this application opened would show nowhere: a person who
    // starts the application on the desktop would see nothing come up.
    if (auto quitting = madeWayFor(display, "takes its place")) return std::move(*quitting);
    if (byAPerson && activateApplication_) activateApplication_();
    return nlohmann::json::object();
}

nlohmann::json ActionService::run(ActionProtocol::RunRequest& request) const {
    // Keys, windows and a browser's window need the display, which this
    // application lacks: started by a scheduled job or over ssh, it would
    // refuse the desktop's actions until it quits when idle.
    if (auto quitting = madeWayFor(request.display, "runs the action")) return std::move(*quitting);
    const auto name = resolveActionName(registry_, request.action);
    if (!name) return usage(name.error());
    // Made once: its parameters convert the request's values, then hold them
    // while it runs.
    const auto action = registry_.make(*name);
    const auto refused = [&](UsageError error) {
        logFailure(*name, error);
        return toJSON(ActionFailure(std::move(error)));
    };
    auto values = requestedValues(*action, *name, request);
    if (!values) return refused(UsageError{values.error()});
    if (auto filled = fillAction(*action, *name, *values); !filled) return refused(filled.error());
    serviceLog().info("Running " + *name);
    auto outcome = performAction(*action, request.confirmation);
    if (outcome) {
        nlohmann::json answer = std::move(*outcome).toJSON();
        serviceLog().info(*name + " " + outcomeSummary(answer));
        return answer;
    }
    logFailure(*name, outcome.error());
    nlohmann::json answer = toJSON(outcome.error());
    // The front end asks the person at its terminal by the action's title.
    if (std::holds_alternative<ConfirmationRequiredError>(outcome.error())) answer["title"] = action->title().resolved();
    if (auto hint = hintFor(*action, outcome.error())) answer["hint"] = *hint;
    if (const auto* needed = std::get_if<NeedsValueError>(&outcome.error()); needed && values->contains(needed->parameter)) {
        const auto& given = (*values)[needed->parameter];
        // A blank value is as good as none: the front end asks for one as
        // it does for a missing value, instead of calling it refused.
        if (given.is_string() && isBlank(given.get_ref<const std::string&>())) {
            answer["blank"] = true;
        } else if (const auto* parameter = action->parameter(needed->parameter)) {
            // A value given but refused says why, where its parameter knows.
            if (auto reason = parameter->refusalReason()) answer["reason"] = *reason;
        }
    }
    return answer;
}

} // namespace navorel
