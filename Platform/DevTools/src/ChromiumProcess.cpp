#include "DevTools/ChromiumProcess.h"

#include "DevTools/ChromiumProfileLock.h"
#include "Logging/SystemLog.h"
#include "Processes/SessionEnvironment.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>

namespace navorel {

namespace {
const SystemLog& logger() {
    static const SystemLog log("ChromiumProcess");
    return log;
}

// Whether a program is this one, links resolved.
std::function<bool(const std::filesystem::path&)> isProgram(const std::filesystem::path& executable) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(executable, ec);
    if (ec) resolved = executable;
    return [resolved](const std::filesystem::path& program) { return program == resolved; };
}

// The endpoint of the browser that holds the profile folder; none when no
// browser does. A browser holding the folder is used as it is: another one
// started on it would hand itself over to the holder and exit. Its process
// may be one we cannot see (another process namespace), so the port it wrote
// decides whether it still runs.
std::expected<std::optional<DevToolsEndpoint>, std::string> browserHolding(const ChromiumProcess::Options& options) {
    const std::filesystem::path& userDataDir = options.userDataDir;
    const auto lock = readChromiumProfileLock(userDataDir);
    if (!lock) return std::nullopt;
    if (const auto endpoint = readDevToolsActivePort(userDataDir); endpoint && loopbackPortAnswers(*endpoint)) return endpoint;
    if (!lock->holds(options.isBrowserProgram ? options.isBrowserProgram : isProgram(options.executable))) {
        logger().notice("Taking over the profile folder " + userDataDir.string() + ": the browser its lock names is gone (" +
                        lock->staleHolder() + ")");
        removeStaleChromiumProfileLock(userDataDir);
        return std::nullopt;
    }
    return std::unexpected("Another browser (process " + std::to_string(lock->pid) + " on " + lock->host +
                           ") holds the profile folder " + userDataDir.string() + " and does not answer on a debugging port.");
}

} // namespace

std::vector<std::string> ChromiumProcess::standardArguments(const Options& options) {
    std::vector<std::string> args{
        "--remote-debugging-port=0",
        "--remote-debugging-address=127.0.0.1",
        "--user-data-dir=" + options.userDataDir.string(),
        "--no-first-run",
        "--no-default-browser-check",
        // Fatal errors only, unless someone keeps the output: then errors too.
        options.outputFile ? "--log-level=2" : "--log-level=3",
    };
    if (options.quiet) {
        args.insert(args.end(), {"--disable-background-networking", "--disable-component-update", "--disable-sync",
                                 "--disable-quic"});
    }
    if (options.headless) {
        args.insert(args.end(), {"--headless=new", "--disable-gpu"});
    }
    // Chromium refuses its sandbox when run as root.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    return args;
}

std::expected<ChromiumProcess, std::string> ChromiumProcess::start(const Options& options) {
    std::error_code ec;
    std::filesystem::create_directories(options.userDataDir, ec);
    if (ec) return std::unexpected("Cannot create the browser profile folder: " + ec.message());
    auto holder = browserHolding(options);
    if (!holder) return std::unexpected(holder.error());
    if (*holder) return ChromiumProcess(-1, **holder, options.userDataDir);
    // Left behind by a browser that is gone: the new browser's file is awaited below.
    std::filesystem::remove(options.userDataDir / "DevToolsActivePort", ec);

    std::vector<std::string> args = standardArguments(options);
    args.insert(args.begin(), options.executable.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The user's session environment with what the browser's start needs set
    // over it, built before fork: only async-signal-safe calls may follow it
    // in the child.
    std::vector<std::string> env = sessionEnvironment(options.environment);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const int output = options.outputFile
                           ? open(options.outputFile->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600)
                           : -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        if (output >= 0) close(output);
        return std::unexpected("Cannot start the browser.");
    }
    if (pid == 0) {
        setpgid(0, 0);
        if (options.dieWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
        }
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        const int written = output >= 0 ? output : devnull;
        if (written >= 0) {
            dup2(written, STDOUT_FILENO);
            dup2(written, STDERR_FILENO);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (output >= 0) close(output);
    setpgid(pid, pid);

    const auto deadline = std::chrono::steady_clock::now() + options.startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto endpoint = readDevToolsActivePort(options.userDataDir)) {
            return ChromiumProcess(pid, *endpoint, options.userDataDir);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return std::unexpected("The browser exited before it opened its debugging port.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::unexpected("The browser did not open its debugging port in time.");
}

ChromiumProcess::ChromiumProcess(ChromiumProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), endpoint_(std::move(other.endpoint_)), userDataDir_(std::move(other.userDataDir_)) {}

ChromiumProcess& ChromiumProcess::operator=(ChromiumProcess&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    endpoint_ = std::move(other.endpoint_);
    userDataDir_ = std::move(other.userDataDir_);
    return *this;
}

void ChromiumProcess::terminate() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            kill(-pid_, SIGKILL);  // helpers of the group that outlived the browser
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace navorel
