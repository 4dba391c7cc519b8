#include "NavorelActions/ApplicationLauncher.h"

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/RuntimeFolder.h"
#include "Concurrency/ContinuousClock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace navorel {

namespace {

constexpr double launchTimeoutSeconds = 15;

std::expected<pid_t, std::string> spawnDetached(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{executable.filename().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers;
    for (auto& argument : argv) argvPointers.push_back(argument.data());
    argvPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The application outlives this front end: its own session, no terminal,
    // its output in the system log only.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool searchPath = !executable.has_parent_path();
    const int status = searchPath
                           ? ::posix_spawnp(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(), environ)
                           : ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (status != 0) return std::unexpected("cannot launch " + executable.string() + ": " + std::strerror(status));
    return pid;
}

} // namespace

std::expected<nlohmann::json, std::string> sendToApplication(const nlohmann::json& request,
                                                             const std::filesystem::path& executable,
                                                             const std::vector<std::string>& arguments) {
    auto folder = actionRuntimeFolder();
    if (!folder) return std::unexpected(folder.error());
    const auto socket = actionSocketPath(*folder);

    auto connection = connectToActionSocket(socket);
    if (connection) return exchangeRequest(std::move(*connection), request);
    if (!connection.error().notRunning) return std::unexpected(connection.error().message);

    auto launchLock = FileLock::acquire(launchLockPath(*folder), FileLock::Wait::yes);
    if (!launchLock) return std::unexpected(launchLock.error());
    // Another front end may have launched it while this one waited for the lock.
    connection = connectToActionSocket(socket);
    if (connection) {
        launchLock->reset();
        return exchangeRequest(std::move(*connection), request);
    }

    auto pid = spawnDetached(executable, arguments);
    if (!pid) return std::unexpected(pid.error());
    const double deadline = ContinuousClock::now() + launchTimeoutSeconds;
    bool launchedOneRuns = true;
    while (ContinuousClock::now() < deadline) {
        connection = connectToActionSocket(socket);
        if (connection) {
            launchLock->reset();
            return exchangeRequest(std::move(*connection), request);
        }
        int status = 0;
        if (launchedOneRuns && ::waitpid(*pid, &status, WNOHANG) == *pid) {
            launchedOneRuns = false;
            // Ending at once with success means it found another instance
            // starting (one started by hand) and handed over to it.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                return std::unexpected("the application ended while starting (status " + std::to_string(status) + ")");
            }
        }
        ContinuousClock::sleep(0.005);
    }
    return std::unexpected("the application did not start serving within " +
                           std::to_string(static_cast<int>(launchTimeoutSeconds)) + " seconds");
}

} // namespace navorel
