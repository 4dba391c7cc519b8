#pragma once

#include "ActionTransport/ActionProtocol.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace navorel {

// Exit codes of `navorel-actions`; each failure also writes a JSON object with
// its "error" to standard error, except a command line that is not one of
// the forms below, which gets the usage text.
enum ActionsToolExit : int {
    exitSuccess = 0,
    exitActionError = 1,   // {"error": "actionError", "type", "code", "message"[, "hint"]}
    exitUsageError = 2,    // {"error": "usage", "message"} (also a request the application refused)
    exitNeedsValue = 3,    // {"error": "needsValue", "parameter", "dialog", "message"}
    exitUnavailable = 4,   // {"error": "unavailable", "message"}: the application could not be reached or was too busy
    exitOutputFailed = 5,  // {"error": "output", "message"}: standard output could not be written
};

// Everything the front end knows of actions comes from the application:
// it links no action code, so it starts in a few milliseconds.
struct ActionsToolEnvironment {
    std::ostream& out;
    std::ostream& err;
    // Sends one request to the application and answers its reply, as text.
    std::function<std::expected<std::string, std::string>(const nlohmann::json& request)> send;
    // Asks the person at the terminal to confirm the titled action; empty
    // when nobody can be asked, which counts as declining.
    std::function<bool(const std::string& actionTitle)> askConfirmation;
    // All of standard input, for `--params -`.
    std::function<std::expected<std::string, std::string>()> readStandardInput;
    // Where relative file paths of parameters start.
    std::filesystem::path workingDirectory;
    // How long an application that answers busy is asked again before the
    // front end gives up as unavailable.
    double busyRetrySeconds = 5;
    // The display this front end runs on, which its run requests name: an
    // application without one makes way for one started on it.
    ActionProtocol::DisplayVariables display = ActionProtocol::displayOfThisProcess();
};

// The question on standard error, the answer from standard input, when
// standard input is a terminal; empty otherwise. Anything but yes declines.
std::function<bool(const std::string& actionTitle)> terminalConfirmation();

// Reads std::cin to its end.
std::expected<std::string, std::string> readAllOfStandardInput();

// The command line: see the usage text in ActionsTool.cpp (`--help`).
int runActionsTool(const std::vector<std::string>& arguments, const ActionsToolEnvironment& environment);

} // namespace navorel
