#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navorel::testing {

// What one run of the front end printed.
struct FrontEndRun {
    int status = -1;
    std::string out;
    std::string err;
    nlohmann::json value() const;        // "value" of standard output, null when there is none
    std::string errorMessage() const;    // "message" of standard error, empty when there is none
};

// A session of its own for the real front end and application: runtime,
// data and settings folders in a temporary folder, the application limited
// to browsers in its own profile folders (NAVOREL_BROWSERS=own), and
// optionally a display. Everything the session's processes started (the
// application, the browsers) ends with it: the test process is their
// subreaper.
class ActionsSession {
public:
    explicit ActionsSession(std::optional<std::string> display = std::nullopt);
    ~ActionsSession();
    ActionsSession(const ActionsSession&) = delete;
    ActionsSession& operator=(const ActionsSession&) = delete;

    FrontEndRun run(const std::string& action, const nlohmann::json& parameters);
    // Runs `argv` (its first element a path) in the session's environment
    // and waits for it.
    FrontEndRun runProgram(std::vector<std::string> argv);

    // The profile folder in which the application starts a browser.
    std::filesystem::path ownProfile(const std::string& bundleIdentifier) const;
    const std::filesystem::path& root() const { return root_; }
    const std::vector<std::string>& environment() const { return environment_; }
    // Sets a variable for the processes started from now on.
    void setVariable(const std::string& name, const std::string& value);
    // Leaves a variable out of the environment of the processes started from now on.
    void unsetVariable(const std::string& name);

    // Ends the running application (as its idle quit would) and waits until it is gone.
    bool quitApplication();
    // Kills the running application at once (SIGKILL, as a crash would) and
    // waits until it is gone; the browsers it started live on.
    bool killApplication();

private:
    std::vector<pid_t> ownChildren(const std::string& command) const;
    bool endApplication(int signal);

    std::filesystem::path root_;
    std::vector<std::string> environment_;
};

} // namespace navorel::testing
