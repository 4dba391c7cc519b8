#include "NavorelActions/ActionsTool.h"
#include "BoundedJSON/BoundedJSON.h"

#include "Intents/IntentFile.h"

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace navorel {

namespace {

constexpr const char* usageText =
    "usage: navorel-actions list\n"
    "       navorel-actions options <Action> <parameter>\n"
    "       navorel-actions run <Action> [--param name=value ...] [--params JSON] [--confirm]\n";

std::string dumped(const nlohmann::json& json, int indent = -1) {
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

int fail(const ActionsToolEnvironment& environment, const ActionFailure& failure) {
    environment.err << dumped(toJSON(failure)) << '\n';
    if (std::holds_alternative<NeedsValueError>(failure)) return exitNeedsValue;
    if (std::holds_alternative<ActionError>(failure)) return exitActionError;
    return exitUsageError;
}

int usage(const ActionsToolEnvironment& environment, const std::string& message) {
    return fail(environment, UsageError{message});
}

int unavailable(const ActionsToolEnvironment& environment, const std::string& message) {
    environment.err << dumped({{"error", "unavailable"}, {"message", message}}) << '\n';
    return exitUnavailable;
}

// A value typed on the command line, in the JSON form of the parameter's kind.
std::expected<nlohmann::json, std::string> commandLineValue(const ParameterBase& parameter, const std::string& text) {
    const std::string kind = parameter.kind().value("kind", "");
    auto parsed = [&text]() -> std::expected<nlohmann::json, std::string> {
        auto value = parseBoundedJSON(text);
        if (value.is_discarded()) return std::unexpected("\"" + text + "\" is not JSON");
        return value;
    };
    if (kind == "text" || kind == "enum") return nlohmann::json(text);
    if (kind == "boolean") {
        if (text == "true") return true;
        if (text == "false") return false;
        return std::unexpected("expected true or false, got \"" + text + "\"");
    }
    if (kind == "entity") return text.starts_with('{') ? parsed() : nlohmann::json(text);
    if (kind == "file") {
        if (text.starts_with('{')) return parsed();
        std::ifstream in(text, std::ios::binary);
        if (!in) return std::unexpected("cannot read the file " + text);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string filename = text.substr(text.find_last_of('/') + 1);
        return IntentFile{filename, typeIdentifierForFilename(filename), std::move(bytes)}.toJSON();
    }
    return parsed();
}

int list(const ActionsToolEnvironment& environment) {
    environment.out << dumped(environment.registry.describe(), 2) << '\n';
    return exitSuccess;
}

int options(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.size() != 3) return usage(environment, "options needs an action and one of its parameters");
    auto action = environment.registry.make(arguments[1]);
    if (!action) return usage(environment, "no action is named \"" + arguments[1] + "\"");
    const auto* parameter = action->parameter(arguments[2]);
    if (!parameter) return usage(environment, arguments[1] + " has no parameter \"" + arguments[2] + "\"");
    if (!parameter->hasOptions()) return usage(environment, "the parameter \"" + arguments[2] + "\" offers no options");
    environment.out << dumped(parameter->optionsJSON(), 2) << '\n';
    return exitSuccess;
}

int run(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.size() < 2) return usage(environment, "run needs an action");
    const std::string& name = arguments[1];
    auto probe = environment.registry.make(name);
    if (!probe) return usage(environment, "no action is named \"" + name + "\"");

    nlohmann::json given = nlohmann::json::object();
    bool confirmed = false;
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--confirm") {
            confirmed = true;
            continue;
        }
        if (i + 1 >= arguments.size() || (option != "--param" && option != "--params")) {
            return usage(environment, "unexpected argument \"" + option + "\"");
        }
        const std::string& operand = arguments[++i];
        if (option == "--params") {
            auto object = parseBoundedJSON(operand);
            if (object.is_discarded() || !object.is_object()) return usage(environment, "--params takes a JSON object");
            for (auto& [key, value] : object.items()) given[key] = value;
            continue;
        }
        const auto equals = operand.find('=');
        if (equals == std::string::npos || equals == 0) return usage(environment, "--param takes name=value");
        const std::string key = operand.substr(0, equals);
        const auto* parameter = probe->parameter(key);
        if (!parameter) return usage(environment, name + " has no parameter \"" + key + "\"");
        auto value = commandLineValue(*parameter, operand.substr(equals + 1));
        if (!value) return usage(environment, "parameter \"" + key + "\": " + value.error());
        given[key] = std::move(*value);
    }

    // Checked here as the workflow tool does before it runs an action, so a
    // mistake or a missing value never starts the application.
    auto action = prepareAction(environment.registry, name, given);
    if (!action) return fail(environment, action.error());
    if (auto missing = missingRequiredValue(**action)) return fail(environment, *missing);
    nlohmann::json parameters = nlohmann::json::object();
    for (const auto& [key, value] : given.items()) parameters[key] = (*action)->parameter(key)->valueJSON();

    nlohmann::json request{{"request", "run"}, {"action", name}, {"parameters", parameters}};
    if (confirmed) request["confirmation"] = true;
    auto answer = environment.send(request);
    if (!answer) return unavailable(environment, answer.error());
    if (answer->value("error", "") == "confirmationRequired" && !confirmed) {
        // Asked as the workflow tool asks; the action runs again with the
        // answer and ends with the cancellation error when declined.
        request["confirmation"] =
            environment.askConfirmation ? environment.askConfirmation((*action)->title().resolved()) : false;
        answer = environment.send(request);
        if (!answer) return unavailable(environment, answer.error());
    }
    if (answer->contains("error")) {
        if (auto failure = actionFailureFromJSON(*answer)) return fail(environment, *failure);
        if ((*answer)["error"] == "badRequest") {
            return usage(environment, "the application refused the request: " + answer->value("message", std::string()));
        }
        return unavailable(environment, "the application answered " + dumped(*answer));
    }
    environment.out << dumped(*answer, 2) << '\n';
    return exitSuccess;
}

} // namespace

std::function<bool(const std::string& actionTitle)> terminalConfirmation() {
    if (!::isatty(STDIN_FILENO)) return nullptr;
    return [](const std::string& actionTitle) {
        std::cerr << "Do you want to allow \u201C" << actionTitle << "\u201D to run? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) return false;
        return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
    };
}

int runActionsTool(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.empty()) return usage(environment, usageText);
    const std::string& command = arguments[0];
    if (command == "--help" || command == "help") {
        environment.out << usageText;
        return exitSuccess;
    }
    if (command == "list") return arguments.size() == 1 ? list(environment) : usage(environment, "list takes no arguments");
    if (command == "options") return options(arguments, environment);
    if (command == "run") return run(arguments, environment);
    return usage(environment, "unknown command \"" + command + "\"\n" + usageText);
}

} // namespace navorel
