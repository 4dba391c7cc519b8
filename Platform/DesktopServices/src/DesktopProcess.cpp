/*
 * Runs desktop helper programs. spawnDetached starts one without waiting after resolving its name
 * on PATH. captureOutput runs one to the end and answers its standard output only when it exited
 * with status 0. isOnPath tells whether a name resolves. An empty or unset PATH falls back to a
 * fixed list of system folders.
 */
#include "DesktopProcess.h"

#include "Workspace/DesktopEntry.h"
#include "Workspace/ProcessLauncher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace navorel::desktop {

namespace {

std::vector<char*> argv(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    // The const_cast only fits the exec argument type; the strings must outlive these pointers, so
    // arguments must stay alive until the spawn.
    for (const auto& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string searchPath() {
    const char* path = std::getenv("PATH");
    return path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
}

int waitFor(pid_t pid) {
    int status = 0;
    // Retries waitpid when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

} // namespace

bool spawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    const auto program = resolveExecutable(arguments[0], searchPath());
    return program && launchDetached(*program, arguments).has_value();
}

std::optional<std::string> captureOutput(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except the write end that dup2 places on
    // its stdout.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Stdin and stderr go to /dev/null, so the child cannot wait for input or write to the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    auto args = argv(arguments);
    const int result = posix_spawnp(&pid, arguments[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file after the child
    // exits.
    close(fds[1]);
    if (result != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    // Reads until end of file and retries on EINTR; any other read error ends the loop with what
    // was read so far.
    for (;;) {
        const ssize_t count = read(fds[0], buffer, sizeof buffer);
        if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR) break;
    }
    close(fds[0]);
    const int status = waitFor(pid);
    // Output from a child that failed or was killed by a signal is discarded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

bool isOnPath(const std::string& program) { return resolveExecutable(program, searchPath()).has_value(); }

} // namespace navorel::desktop
