/*
 * Runs a program as a child, captures its standard output, discards standard error and measures
 * the time from just before the spawn until the child is reaped; median summarises such timings.
 * On a failed pipe or spawn, the default ProcessRun is returned.
 */
#include "TimedProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

extern char** environ;

namespace navorel::bench {

ProcessRun runTimed(const std::vector<std::string>& arguments) {
    ProcessRun run;
    int pipe[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 below gives the child a stdout
    // copy without that flag.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return run;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipe[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH.
    const int failed = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(pipe[1]);
    if (failed != 0) {
        ::close(pipe[0]);
        return run;
    }
    char buffer[65536];
    // Reads until end-of-file; a read interrupted by a signal is retried.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) run.out.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // For {3,1,2}, sorted to 1,2,3 with middle 1, the result is 2; for {4,1,3,2} it is (2+3)/2 =
    // 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace navorel::bench
