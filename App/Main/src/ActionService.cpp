#include "Main/ActionService.h"

#include "ActionTransport/ActionProtocol.h"
#include "BrowserHandling/BrowserEntityQuery.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextQuery.h"
#include "Catalog/ActionCatalog.h"
#include "Intents/IntentValue.h"
#include "Lifecycle/DelayedShutdown.h"
#include "Localization/Localization.h"
#include "Logging/SystemLog.h"
#include "Main/ActionNames.h"
#include "Main/CommandLineValues.h"
#include "StringExtensions/StringExtensions.h"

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
void logFailure(const std::string& action, const nlohmann::json& answer) {
    const std::string kind = answer.value("error", "");
    if (kind == "actionError") {
        serviceLog().error(action + " failed: " + answer.value("type", "") + "." + answer.value("code", ""));
    } else if (kind == "needsValue") {
        serviceLog().notice(action + " needs a value for its parameter " + answer.value("parameter", ""));
    } else if (kind == "usage") {
        serviceLog().notice(action + " refused its parameters");
    } else {
        serviceLog().info(action + " answered " + kind);
    }
}

// Why a value that was given is asked for again, where the action's question
// alone ("What is the URL?") does not tell a caller who cannot be asked: the
// command line shows it with its usage error.
std::optional<std::string> refusedValueReason(const std::string& parameter, const nlohmann::json& values) {
    const auto given = values.find(parameter);
    if (given == values.end() || !given->is_string()) return std::nullopt;
    if (parameter == "newURL" && !isBlank(given->get<std::string>()) && !isValidURL(given->get<std::string>())) {
        return localized("actionService.refusedURL",
                         "A URL starts with http://, https:// or file://, as in https://example.org, "
                         "http://localhost:8080/ or file:///home/me/page.html.");
    }
    return std::nullopt;
}

nlohmann::json usage(const std::string& message) { return toJSON(ActionFailure(UsageError{message})); }

std::optional<std::string> stringMember(const nlohmann::json& request, const char* key) {
    const auto found = request.find(key);
    if (found == request.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// A tab, a window or a browser given by its identifier, as the JSON object an
// action takes it back as; other values as they are.
std::expected<nlohmann::json, std::string> withEntityFound(const ParameterBase& parameter, nlohmann::json value,
                                                           bool anyProgram) {
    const auto kind = parameter.kind();
    if (!value.is_string() || kind.value("kind", "") != "entity") return value;
    const std::string type = kind.value("type", "");
    const auto identifier = value.get<std::string>();
    std::optional<nlohmann::json> found;
    if (type == "BrowserTabEntity") {
        if (auto tab = browserTabForIdentifier(identifier)) found = IntentValueTraits<BrowserTabEntity>::encode(*tab);
    } else if (type == "BrowserWindowEntity") {
        if (auto window = browserWindowForIdentifier(identifier)) found = IntentValueTraits<BrowserWindowEntity>::encode(*window);
    } else if (type == "TargetContext") {
        // A browser that is not there is named, with the ones that are; a
        // program that does not run, as such.
        const auto browser = browserForIdentifier(identifier);
        if (!browser) {
            return std::unexpected(anyProgram ? programNotFoundMessage(identifier) : unknownBrowserMessage(identifier));
        }
        found = IntentValueTraits<TargetContext>::encode(*browser);
    } else {
        return value;  // the entity's own query finds it, if it has one
    }
    if (!found) return std::unexpected("no " + type + " has the identifier " + value.dump());
    return *found;
}

// The run request's values as JSON: "parameters" as they stand, with
// "arguments" (command-line text) converted by each parameter's kind on top.
// Values of a fixed list are checked here, so that the error lists them.
std::expected<nlohmann::json, std::string> requestedValues(AppIntent& action, const std::string& name,
                                                            const nlohmann::json& request) {
    nlohmann::json values = request.value("parameters", nlohmann::json::object());
    if (!values.is_object()) return std::unexpected(std::string("the parameters are a JSON object of names and values"));
    const auto arguments = request.value("arguments", nlohmann::json::object());
    if (!arguments.is_object()) return std::unexpected(std::string("the arguments are a JSON object of names and texts"));
    const std::filesystem::path workingDirectory = request.value("workingDirectory", std::string("/"));
    for (const auto& [key, text] : arguments.items()) {
        const auto* parameter = action.parameter(key);
        if (!parameter) return std::unexpected(name + " has no parameter \"" + key + "\"");
        if (!text.is_string()) return std::unexpected("the argument \"" + key + "\" is not text");
        auto value = commandLineValue(*parameter, text.get<std::string>(), workingDirectory);
        if (!value) return std::unexpected("parameter \"" + key + "\": " + value.error());
        values[key] = std::move(*value);
    }
    for (auto& [key, value] : values.items()) {
        const auto* parameter = action.parameter(key);
        if (!parameter) continue;  // named as such by the preparation
        if (auto allowed = checkAllowedValue(*parameter, value); !allowed) {
            return std::unexpected("parameter \"" + key + "\": " + allowed.error());
        }
        auto found = withEntityFound(*parameter, std::move(value), actsOnAnyProgram(action));
        if (!found) return std::unexpected("parameter \"" + key + "\": " + found.error());
        value = std::move(*found);
    }
    return values;
}

} // namespace

ActionService::ActionService(const ActionRegistry& registry, ActivateApplication activateApplication)
    : registry_(registry), activateApplication_(std::move(activateApplication)) {}

nlohmann::json ActionService::answer(const nlohmann::json& request) const {
    const auto kind = request.find("request");
    if (kind == request.end() || !kind->is_string()) return ActionProtocol::badRequest("the request names no \"request\"");

    // Asked by every start of the application, whatever its version.
    if (*kind == "activate") {
        if (activateApplication_) activateApplication_();
        return nlohmann::json::object();
    }
    if (*kind == "ping") return nlohmann::json::object();

    if (*kind != "run" && *kind != "list" && *kind != "describe" && *kind != "options") {
        return ActionProtocol::badRequest("unknown request " + kind->dump());
    }
    const auto protocol = request.value("protocol", nlohmann::json());
    if (protocol != ActionProtocol::version) return ActionProtocol::protocolMismatch(protocol);

    if (*kind == "list") return {{"value", registry_.describe()}};
    const auto given = stringMember(request, "action");
    if (!given) return ActionProtocol::badRequest("a " + kind->get<std::string>() + " request names its \"action\"");
    const auto name = resolveActionName(registry_, *given);
    if (!name) return usage(name.error());
    if (*kind == "describe") return {{"value", registry_.describe(*name)}};
    auto action = registry_.make(*name);

    if (*kind == "options") {
        const auto parameterName = stringMember(request, "parameter");
        if (!parameterName) return ActionProtocol::badRequest("an options request names its \"parameter\"");
        const auto* parameter = action->parameter(*parameterName);
        if (!parameter) return usage(*name + " has no parameter \"" + *parameterName + "\"");
        if (!parameter->hasOptions()) return usage("the parameter \"" + *parameterName + "\" offers no options");
        return {{"value", parameter->optionsJSON()}};
    }

    auto values = requestedValues(*action, *name, request);
    if (!values) {
        auto refused = usage(values.error());
        logFailure(*name, refused);
        return refused;
    }
    serviceLog().info("Running " + *name);
    // The user's answer when the front end asked for a confirmation.
    std::optional<bool> confirmation;
    if (const auto answer = request.find("confirmation"); answer != request.end() && answer->is_boolean())
        confirmation = answer->get<bool>();
    auto outcome = [&] {
        // A hidden application does not quit under a running action.
        const DelayedShutdownHold running;
        return runAction(registry_, *name, *values, confirmation);
    }();
    nlohmann::json answer = outcome ? std::move(*outcome).toJSON() : toJSON(outcome.error());
    // The front end asks the person at its terminal by the action's title.
    if (!outcome && std::holds_alternative<ConfirmationRequiredError>(outcome.error())) {
        answer["title"] = action->title().resolved();
    }
    if (!outcome && std::holds_alternative<NeedsValueError>(outcome.error())) {
        if (auto reason = refusedValueReason(std::get<NeedsValueError>(outcome.error()).parameter, *values)) {
            answer["reason"] = *reason;
        }
    }
    if (answer.contains("error")) logFailure(*name, answer);
    else serviceLog().info(*name + " " + outcomeSummary(answer));
    return answer;
}

} // namespace navorel
