#include "NavorelActions/ActionsTool.h"

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "BoundedJSON/BoundedJSON.h"
#include "Concurrency/ContinuousClock.h"
#include "NavorelActions/ActionDescription.h"
#include "NavorelActions/PrettyAnswer.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

namespace navorel {

namespace {

constexpr const char* usageText =
    "usage: navorel-actions [-h | --help] [--version] <command> [<arguments>]\n"
    "\n"
    "commands:\n"
    "  list                           every action with its parameters, as JSON\n"
    "  describe <Action>              an action's parameters, types, defaults and allowed values\n"
    "  options <Action> <parameter>   a parameter's choices, as JSON\n"
    "  run <Action> [<options>]       runs the action and prints {\"value\": ...} or {}\n"
    "\n"
    "run options:\n"
    "  --param <name>=<value>, --param=<name>=<value>\n"
    "                                 one parameter as text; an entity by its identifier or\n"
    "                                 JSON object, a file by its path\n"
    "  --params <JSON> | @<file> | -  parameters as a JSON object, given, read from a file or\n"
    "                                 from standard input\n"
    "  --confirm                      answers yes to the action's confirmation request\n"
    "  -h, --help                     describes the action instead of running it\n"
    "  --                             ends the options: every argument after it is <name>=<value>\n"
    "\n"
    "An action name may leave out its \"QxNv_Release_\" prefix; an action may also be named\n"
    "by its title, in any case and spacing (\"get browser tabs\", GetBrowserTabs).\n"
    "\n"
    "exit status: 0 done, 1 action error, 2 usage error, 3 a required parameter needs a value,\n"
    "4 the application could not be reached or stayed busy, 5 standard output could not be written;\n"
    "failures print a JSON object with \"error\" on standard error.\n";

std::string dumped(const nlohmann::json& json, int indent = -1) {
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

int failWith(const ActionsToolEnvironment& environment, const nlohmann::json& error, int status) {
    environment.err << dumped(error) << '\n';
    return status;
}

int usage(const ActionsToolEnvironment& environment, const std::string& message) {
    return failWith(environment, {{"error", "usage"}, {"message", message}}, exitUsageError);
}

int unavailable(const ActionsToolEnvironment& environment, const std::string& message) {
    return failWith(environment, {{"error", "unavailable"}, {"message", message}}, exitUnavailable);
}

// A command line of no known form: the usage text, as text.
int unknownForm(const ActionsToolEnvironment& environment, const std::string& problem) {
    environment.err << "navorel-actions: " << problem << "\n\n" << usageText;
    return exitUsageError;
}

// Writes and flushes; a full disk or a closed pipe must not pass for success.
int print(const ActionsToolEnvironment& environment, const std::string& text) {
    environment.out << text << std::flush;
    if (!environment.out) {
        return failWith(environment, {{"error", "output"}, {"message", "cannot write to standard output"}},
                        exitOutputFailed);
    }
    return exitSuccess;
}

// The message of a busy answer: the application had too many connections
// waiting to read the request. Such an answer is a short object; a longer
// text is some other answer and is not read here.
std::optional<std::string> busyMessage(const std::string& answerText) {
    if (answerText.size() > 1024) return std::nullopt;
    const auto answer = parsedAnswer(answerText);
    if (!answer) return std::nullopt;
    const auto failure = ActionProtocol::readFailure(*answer);
    if (!failure || failure->kind != ActionProtocol::FailureKind::busy) return std::nullopt;
    return failure->message;
}

// The application's answer as it wrote it, or the exit status for why there
// is none. A busy application did not read the request, so it is asked again
// for a few seconds: a crowd of connections passes in moments.
std::expected<std::string, int> askForText(const ActionsToolEnvironment& environment, const nlohmann::json& request) {
    const double giveUpAt = ContinuousClock::now() + environment.busyRetrySeconds;
    double pause = 0.01;
    for (;;) {
        auto answer = environment.send(request);
        if (!answer) return std::unexpected(unavailable(environment, answer.error()));
        const auto busy = busyMessage(*answer);
        if (!busy) return *std::move(answer);
        if (ContinuousClock::now() + pause > giveUpAt) {
            return std::unexpected(unavailable(environment, "the application is too busy to take the request (" + *busy +
                                                                "); try again in a moment"));
        }
        ContinuousClock::sleep(pause);
        pause = std::min(pause * 2, 0.25);
    }
}

// An answer read whole, or the exit status for why it cannot be used.
std::expected<nlohmann::json, int> answerObject(const ActionsToolEnvironment& environment, const std::string& answerText) {
    auto answer = parsedAnswer(answerText);
    if (!answer) return std::unexpected(unavailable(environment, answer.error()));
    if (const auto failure = ActionProtocol::readFailure(*answer);
        failure && failure->kind == ActionProtocol::FailureKind::protocolMismatch) {
        return std::unexpected(unavailable(
            environment, "this navorel-actions speaks protocol " + std::to_string(ActionProtocol::version) +
                             " but the running application speaks " + dumped(failure->protocol) +
                             "; quit it (or let it quit) so that the matching one starts"));
    }
    return *std::move(answer);
}

// The application's answer, or the exit status for why there is none.
std::expected<nlohmann::json, int> ask(const ActionsToolEnvironment& environment, const nlohmann::json& request) {
    const auto text = askForText(environment, request);
    if (!text) return std::unexpected(text.error());
    return answerObject(environment, *text);
}

// The needs-value error as a person reads it: which parameter, how to give
// it, and the question a workflow tool would ask for it. A blank value is
// asked for as a missing one, in the same words.
std::string needsValueMessage(const ActionProtocol::Failure& failure) {
    const std::string& parameter = failure.parameter;
    std::string message =
        "the parameter \"" + parameter + "\" needs a value that is not blank: --param " + parameter + "=<value>";
    if (failure.dialog) message += " (" + *failure.dialog + ")";
    return message;
}

// A failure answered by the application, with its exit status; a value that
// the command line gave and the action refused is a usage error, since no one
// can be asked for another. A blank value given is asked for as a missing one.
int answeredFailure(const ActionsToolEnvironment& environment, nlohmann::json answer,
                    const std::set<std::string>& givenNames) {
    using ActionProtocol::FailureKind;
    const auto failure = ActionProtocol::readFailure(answer);
    if (!failure) return unavailable(environment, "the application answered " + dumped(answer));
    switch (failure->kind) {
    case FailureKind::actionError: return failWith(environment, answer, exitActionError);
    case FailureKind::usage: return failWith(environment, answer, exitUsageError);
    case FailureKind::needsValue: {
        if (!givenNames.contains(failure->parameter) || failure->blank) {
            answer.erase("blank");
            answer["message"] = needsValueMessage(*failure);
            return failWith(environment, answer, exitNeedsValue);
        }
        std::string message = "parameter \"" + failure->parameter + "\": the value given was refused";
        if (failure->reason) message += ". " + *failure->reason;
        else if (failure->dialog) message += " (" + *failure->dialog + ")";
        return usage(environment, message);
    }
    case FailureKind::badRequest: return usage(environment, "the application refused the request: " + failure->message);
    // The launcher sends the request again to the application that takes
    // the quitting one's place; only one that quit as well comes here.
    case FailureKind::quitting: return unavailable(environment, failure->message);
    case FailureKind::confirmationRequired:
    case FailureKind::busy:
    case FailureKind::protocolMismatch: break;
    }
    return unavailable(environment, "the application answered " + dumped(answer));
}

int list(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.size() != 1) return usage(environment, "list takes no arguments");
    auto answer = ask(environment, ActionProtocol::listRequest());
    if (!answer) return answer.error();
    if (answer->contains("error")) return answeredFailure(environment, *answer, {});
    return print(environment, dumped((*answer)["value"], 2) + "\n");
}

int describe(const std::string& action, const ActionsToolEnvironment& environment) {
    auto answer = ask(environment, ActionProtocol::describeRequest(action));
    if (!answer) return answer.error();
    if (answer->contains("error")) return answeredFailure(environment, *answer, {});
    const auto description = ActionProtocol::readActionDescription((*answer)["value"]);
    if (!description) return unavailable(environment, description.error());
    return print(environment, describedAction(*description));
}

int options(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.size() != 3) return usage(environment, "options needs an action and one of its parameters");
    auto answer = ask(environment, ActionProtocol::optionsRequest(arguments[1], arguments[2]));
    if (!answer) return answer.error();
    if (answer->contains("error")) return answeredFailure(environment, *answer, {});
    return print(environment, dumped((*answer)["value"], 2) + "\n");
}

// The whole of a stream in one go: an entity passed back may carry a page's
// HTML and text, megabytes that a character at a time reads several times
// slower.
std::string readAll(std::istream& in) {
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

std::expected<std::string, std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("cannot read the file " + path.string());
    return readAll(in);
}

// What `run` was told: the request itself, with JSON values from --params
// and command-line texts from --param (the later of the two winning for a
// name given in both) and --confirm as the user's answer given in advance;
// or, with --help, to describe the action instead.
struct RunCommand {
    ActionProtocol::RunRequest request;
    bool help = false;
};

std::expected<void, std::string> addArgument(ActionProtocol::RunRequest& run, const std::string& assignment) {
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return std::unexpected("--param takes name=value, got \"" + assignment + "\"");
    const std::string key = assignment.substr(0, equals);
    run.arguments[key] = assignment.substr(equals + 1);
    run.parameters.erase(key);
    return {};
}

std::expected<void, std::string> addParameters(ActionProtocol::RunRequest& run, const std::string& operand,
                                               const ActionsToolEnvironment& environment) {
    std::expected<std::string, std::string> text = operand;
    if (operand == "-") {
        if (environment.readStandardInput) text = environment.readStandardInput();
        else text = std::unexpected(std::string("standard input cannot be read"));
    } else if (operand.starts_with('@')) {
        const std::filesystem::path path = operand.substr(1);
        text = readFile(path.is_absolute() ? path : environment.workingDirectory / path);
    }
    if (!text) return std::unexpected(text.error());
    auto object = parseBoundedJSON(*text);
    if (object.is_discarded() || !object.is_object()) return std::unexpected(std::string("--params takes a JSON object"));
    for (auto& [key, value] : object.items()) {
        run.parameters[key] = std::move(value);
        run.arguments.erase(key);
    }
    return {};
}

std::expected<RunCommand, std::string> parseRun(const std::vector<std::string>& arguments,
                                                const ActionsToolEnvironment& environment) {
    RunCommand command;
    ActionProtocol::RunRequest& run = command.request;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::expected<void, std::string> added;
        if (optionsEnded || !argument.starts_with('-')) {
            if (run.action.empty()) run.action = argument;
            else if (optionsEnded) added = addArgument(run, argument);
            else return std::unexpected("unexpected argument \"" + argument + "\"");
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--confirm") {
            run.confirmation = true;
        } else if (argument == "-h" || argument == "--help") {
            command.help = true;
        } else if (argument.starts_with("--param=")) {
            added = addArgument(run, argument.substr(8));
        } else if (argument.starts_with("--params=")) {
            added = addParameters(run, argument.substr(9), environment);
        } else if (argument == "--param" || argument == "--params") {
            if (i + 1 >= arguments.size()) return std::unexpected(argument + " needs a value");
            const std::string& operand = arguments[++i];
            added = argument == "--param" ? addArgument(run, operand) : addParameters(run, operand, environment);
        } else {
            return std::unexpected("unknown option \"" + argument + "\"");
        }
        if (!added) return std::unexpected(added.error());
    }
    if (run.action.empty()) return std::unexpected(std::string("run needs an action"));
    return command;
}

int run(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    auto parsed = parseRun(arguments, environment);
    if (!parsed) return usage(environment, parsed.error());
    ActionProtocol::RunRequest& run = parsed->request;
    if (parsed->help) return describe(run.action, environment);

    std::set<std::string> givenNames;
    for (const auto& [key, value] : run.parameters.items()) givenNames.insert(key);
    for (const auto& [key, value] : run.arguments.items()) givenNames.insert(key);
    const std::string action = run.action;
    const bool confirmed = run.confirmation.value_or(false);
    run.workingDirectory = environment.workingDirectory.string();
    run.display = environment.display;
    nlohmann::json request = ActionProtocol::toJSON(std::move(run));
    auto answerText = askForText(environment, request);
    if (!answerText) return answerText.error();
    // The usual answer, a value, is printed as it is read: a listing of
    // hundreds of tabs would take longer to build in memory than to ask for.
    if (auto printed = prettyPrintedSuccess(*answerText)) return print(environment, *printed + "\n");
    auto answer = answerObject(environment, *answerText);
    if (!answer) return answer.error();
    if (const auto failure = ActionProtocol::readFailure(*answer);
        failure && failure->kind == ActionProtocol::FailureKind::confirmationRequired && !confirmed) {
        // Asked as the workflow tool asks; the action runs again with the
        // answer and ends with the cancellation error when declined.
        ActionProtocol::setConfirmation(request, environment.askConfirmation &&
                                                     environment.askConfirmation(failure->title.value_or(action)));
        answer = ask(environment, request);
        if (!answer) return answer.error();
    }
    if (answer->contains("error")) return answeredFailure(environment, *std::move(answer), givenNames);
    return print(environment, dumped(*answer, 2) + "\n");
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

std::expected<std::string, std::string> readAllOfStandardInput() {
    std::string text = readAll(std::cin);
    if (std::cin.bad()) return std::unexpected(std::string("cannot read standard input"));
    return text;
}

int runActionsTool(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment) {
    if (arguments.empty()) return unknownForm(environment, "a command is needed");
    const std::string& command = arguments[0];
    if (command == "-h" || command == "--help" || command == "help") return print(environment, usageText);
    if (command == "--version") {
        return print(environment, std::string("navorel-actions ") + NAVOREL_VERSION + " (protocol " +
                                      std::to_string(ActionProtocol::version) + ")\n");
    }
    if (command == "list") return list(arguments, environment);
    if (command == "options") return options(arguments, environment);
    if (command == "run") return run(arguments, environment);
    if (command == "describe") {
        if (arguments.size() != 2) return usage(environment, "describe needs one action");
        return describe(arguments[1], environment);
    }
    return unknownForm(environment, "unknown command \"" + command + "\"");
}

} // namespace navorel
