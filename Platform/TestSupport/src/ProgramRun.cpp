/*
 * Runs a program until it ends or reaches a time limit, and keeps its exit status, run time and
 * all it printed. runProgram spawns it with stdin opened from options.input, and with stdout and
 * stderr sent to two in-memory files, so large output never blocks it the way a full pipe would.
 * waitForExit waits for the end, and readAll rewinds each file and reads it once the program is
 * gone. environmentWith copies this process's environment, adding entries or replacing those with
 * the same name.
 */
#include "TestSupport/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace navorel {

namespace {

std::string readAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    // read returns 0 at end of file; an interrupted read is retried, and any other error stops
    // with what was read so far.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    }
    return text;
}

// Waits for the child's end without polling on a timer, so the time taken
// is the program's own, to the millisecond.
bool waitForExit(pid_t pid, std::chrono::milliseconds limit, int& status) {
    // A process descriptor becomes readable when the process ends, so poll waits for exactly that.
    // Without one, the code goes straight to the blocking waitpid, with no limit.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd exited{handle, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int ready = 0;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A deadline already past is clamped to 0, so poll only checks; after EINTR the
            // remaining time is worked out again.
            ready = ::poll(&exited, 1, static_cast<int>(std::max<long long>(0, left.count())));
        } while (ready < 0 && errno == EINTR);
        ::close(handle);
        // Here 0 means the deadline passed while the child ran on, and the caller kills it.
        if (ready == 0) return false;
    }
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

} // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments, const ProgramRunOptions& options) {
    ProgramRun run;
    if (arguments.empty()) return run;
    // With MFD_CLOEXEC the program does not keep these descriptors, and the dup2 actions give it
    // copies on 1 and 2 without the flag.
    const int out = ::memfd_create("program-out", MFD_CLOEXEC);
    const int err = ::memfd_create("program-err", MFD_CLOEXEC);
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv;
    for (auto& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variableCopies = options.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp;
    for (auto& variable : variableCopies) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, options.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, out, 1);
    posix_spawn_file_actions_adddup2(&files, err, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(),
                                     options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed == 0) {
        run.started = true;
        int status = 0;
        if (waitForExit(pid, options.limit, status)) {
            run.took = std::chrono::steady_clock::now() - start;
            // A program ended by a signal, such as SIGTERM, reports -1 instead of an exit code.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            run.took = std::chrono::steady_clock::now() - start;
        }
    }
    if (out >= 0) {
        run.out = readAll(out);
        ::close(out);
    }
    if (err >= 0) {
        run.err = readAll(err);
        ::close(err);
    }
    return run;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        // Example: added {"HOME=/nowhere"} drops the inherited HOME entry and appends the new one,
        // so exactly one HOME= remains.
        for (const auto& variable : added) replaced = replaced || nameOf(variable) == nameOf(text);
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

} // namespace navorel
