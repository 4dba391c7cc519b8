/*
 * Starts a program in a forked child that leads its own process group and is killed if this
 * process dies, and ends that whole group when the handle goes. isRunning reaps the child without
 * blocking and records it in reaped_. stop sends SIGTERM to the group, waits up to the grace
 * period, then uses SIGKILL and a blocking wait; the destructor calls stop. endIfStillOurs kills
 * and reaps a pid only while it is a child that still runs.
 */
#include "TestSupport/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace navorel {

// Returns null for empty arguments or a failed fork; a failed exec is not seen here, because the
// child just exits with 127.
std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments,
                                                const std::map<std::string, std::optional<std::string>>& environment,
                                                std::optional<std::string> output) {
    if (arguments.empty()) return nullptr;
    // Everything the child needs is prepared before the fork.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return nullptr;
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come, so the
        // child leaves at once.
        if (::getppid() != parent) ::_exit(127);
        for (const auto& [name, value] : environment) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        const int devNull = ::open("/dev/null", O_RDWR);
        // An output file that cannot be opened gives -1, and stdout then falls back to /dev/null
        // below.
        const int out = output ? ::open(output->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : devNull;
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(out >= 0 ? out : devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::isRunning() {
    if (pid_ <= 0 || reaped_) return false;
    const pid_t waited = ::waitpid(pid_, nullptr, WNOHANG);
    // ECHILD: someone else (the test itself) has reaped it already.
    if (waited == pid_ || (waited < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (!testing::eventually([this] { return !isRunning(); }, grace)) {
        ::kill(-pid_, SIGKILL);
        // eventually polled isRunning, so reaped_ shows whether the child was already collected;
        // if not, this blocks until the SIGKILL takes it.
        if (!reaped_) ::waitpid(pid_, nullptr, 0);
    }
    // Whatever the program left behind in its group goes with it.
    ::kill(-pid_, SIGKILL);
    reaped_ = true;
    // With pid_ at -1, a second stop, including the destructor's, returns at once.
    pid_ = -1;
}

void endIfStillOurs(int pid) {
    // A WNOHANG wait returns 0 only for a child of ours that still runs; an ended child is reaped
    // here and a foreign pid gives -1.
    if (pid <= 0 || ::waitpid(pid, nullptr, WNOHANG) != 0) return;
    ::kill(pid, SIGKILL);
    // The blocking wait is retried only when a signal interrupted it.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace navorel
