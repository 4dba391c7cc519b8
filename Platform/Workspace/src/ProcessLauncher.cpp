#include "Workspace/ProcessLauncher.h"

#include "Processes/SessionEnvironment.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace navorel {

namespace {
bool readFully(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void writeFully(int fd, const void* buffer, std::size_t size) {
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Writes `number` in decimal at `out`, ended by a NUL, as an async-signal-safe call may.
void writeDecimal(char* out, long number) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0) *out++ = digits[--count];
    *out = '\0';
}

// Only async-signal-safe calls from here on: the parent may have threads.
// `launchedPid`, when given, is the room at the end of `envp`'s
// GIO_LAUNCHED_DESKTOP_FILE_PID where the program's own process id goes.
[[noreturn]] void runProgram(const char* program, char* const* argv, char* const* envp, char* launchedPid,
                             const char* folder, int devNull, int report) {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    if (folder && ::chdir(folder) != 0) {
        const int error = errno;
        writeFully(report, &error, sizeof error);
        ::_exit(127);
    }
    if (launchedPid) writeDecimal(launchedPid, ::getpid());
    ::execve(program, argv, envp);
    const int error = errno;
    writeFully(report, &error, sizeof error);
    ::_exit(127);
}
} // namespace

std::expected<int, std::string> launchDetached(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               const std::filesystem::path& workingFolder,
                                               const std::filesystem::path& desktopEntry) {
    auto launched = launchDetachedInSession(program, arguments, workingFolder, desktopEntry);
    if (!launched) return std::unexpected(std::move(launched.error()));
    return launched->pid;
}

std::expected<DetachedProcess, std::string> launchDetachedInSession(const std::filesystem::path& program,
                                                                    const std::vector<std::string>& arguments,
                                                                    const std::filesystem::path& workingFolder,
                                                                    const std::filesystem::path& desktopEntry) {
    if (arguments.empty()) return std::unexpected("No arguments to start " + program.string() + " with");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Made before the fork, as the arguments are: the child may only make
    // async-signal-safe calls.
    // A program started from an entry is marked as GIO's launchers mark it,
    // with room for its process id, which only its own process knows.
    const std::string pidVariable = "GIO_LAUNCHED_DESKTOP_FILE_PID=";
    std::vector<EnvironmentVariable> marks;
    if (!desktopEntry.empty()) marks.emplace_back("GIO_LAUNCHED_DESKTOP_FILE", desktopEntry.string());
    std::vector<std::string> environment = sessionEnvironment(marks);
    if (!desktopEntry.empty()) environment.push_back(pidVariable + std::string(24, '\0'));
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* launchedPid = desktopEntry.empty() ? nullptr : environment.back().data() + pidVariable.size();
    const std::string programText = program.string();
    const std::string folderText = workingFolder.string();
    const char* folder = folderText.empty() ? nullptr : folderText.c_str();

    // The intermediate process reports the program's process id on one pipe;
    // the program's process reports a failed exec on the other, which
    // closes unwritten when the exec succeeds.
    int pidPipe[2];
    int errorPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return std::unexpected(std::string("pipe: ") + std::strerror(error));
    }
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    auto closeAll = [&] {
        for (int fd : {pidPipe[0], pidPipe[1], errorPipe[0], errorPipe[1], devNull})
            if (fd >= 0) ::close(fd);
    };

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        closeAll();
        return std::unexpected(std::string("fork: ") + std::strerror(error));
    }
    if (child == 0) {
        // The intermediate process leaves the session and hands the program's
        // process to init, so it neither dies with us nor lingers as a zombie.
        ::close(pidPipe[0]);
        ::close(errorPipe[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::close(pidPipe[1]);
            runProgram(programText.c_str(), argv.data(), envp.data(), launchedPid, folder, devNull, errorPipe[1]);
        }
        writeFully(pidPipe[1], &grandchild, sizeof grandchild);
        ::_exit(grandchild < 0 ? 1 : 0);
    }

    ::close(pidPipe[1]);
    ::close(errorPipe[1]);
    if (devNull >= 0) ::close(devNull);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    pid_t launched = -1;
    const bool gotPid = readFully(pidPipe[0], &launched, sizeof launched);
    ::close(pidPipe[0]);
    int execError = 0;
    const bool failed = gotPid && launched > 0 && readFully(errorPipe[0], &execError, sizeof execError);
    ::close(errorPipe[0]);

    if (!gotPid || launched <= 0) return std::unexpected("Could not start a process for " + programText);
    if (failed) return std::unexpected("Could not run " + programText + ": " + std::strerror(execError));
    // The intermediate process began the session, whose id is its own.
    return DetachedProcess{static_cast<int>(launched), static_cast<int>(child)};
}

} // namespace navorel
