#include "DevTools/ChromiumProcess.h"

#include "DevTools/ChromiumProfileLock.h"
#include "Logging/SystemLog.h"
#include "Processes/SessionEnvironment.h"
#include "SocketFolders/SocketFolders.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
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

// Chromium binds its single-instance socket in a folder it makes in its
// temporary folder, "org.chromium.Chromium.XXXXXX/SingletonSocket" (the other
// browsers' folder names are no longer than 31 bytes either), and ends as it
// starts when that path does not fit in a socket address.
constexpr std::size_t singletonSocketRoom = 1 + 31 + std::string_view("/SingletonSocket").size();

// The temporary folder the browser would have: as `options` sets it, else
// ours, else the browsers' own default (also where the variable is empty).
std::string givenTemporaryFolder(const ChromiumProcess::Options& options) {
    std::optional<std::string> set;
    for (const auto& [name, value] : options.environment) {
        if (name == "TMPDIR") set = value;
    }
    if (!set) {
        if (const char* ours = std::getenv("TMPDIR")) set = ours;
    }
    return set && !set->empty() ? *set : "/tmp";
}

// Why the browser could not make its files in `folder`; none when it can.
std::optional<std::string> whyUnusable(const std::string& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found) return "it does not exist";
    if (error) return error.message();
    if (!std::filesystem::is_directory(status)) return "it is no folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::string("the browser cannot write in it (") + std::strerror(errno) + ")";
    return std::nullopt;
}

constexpr std::string_view ownTemporaryFolderPattern = "navorel-browser-XXXXXX";

// A temporary folder of the browser's own, made where the one it would have
// does not serve it: one too long for its single-instance socket, one that
// is missing or that it cannot write in (it would end as it starts, and say
// nothing of why). Empty where the given one serves. It holds nothing of
// anyone else's, so it can go once the browser has.
std::expected<std::filesystem::path, std::string> ownTemporaryFolderWhereNeeded(const ChromiumProcess::Options& options) {
    const std::string given = givenTemporaryFolder(options);
    if (given.size() + singletonSocketRoom > longestSocketPath) {
        const std::string tooLong = "The browser's temporary folder " + given +
                                    " is too long for the socket the browser keeps in it (a socket's path holds at most " +
                                    std::to_string(longestSocketPath) + " bytes), and ";
        const std::string advice = ". Set TMPDIR to a folder of at most " +
                                   std::to_string(longestSocketPath - singletonSocketRoom) + " bytes.";
        const auto made = makeFolderWithRoomFor(ownTemporaryFolderPattern, singletonSocketRoom);
        if (!made && made.error().in.empty()) return std::unexpected(tooLong + "no shorter one is to be had" + advice);
        if (!made)
            return std::unexpected(tooLong + "no shorter one can be made in " + made.error().in.string() + ": " +
                                   std::strerror(made.error().error) + advice);
        logger().info("The temporary folder " + given + " is too long for the browser's single-instance socket; it gets " +
                      made->string() + " instead");
        return *made;
    }
    const auto why = whyUnusable(given);
    if (!why) return std::filesystem::path();
    // The system's own temporary folder, which every program falls back to.
    const auto made = makeFolderIn("/tmp", ownTemporaryFolderPattern);
    if (!made)
        return std::unexpected("The browser's temporary folder " + given + " cannot be used: " + *why +
                               "; and no folder of its own can be made in /tmp: " + std::strerror(made.error().error) +
                               ". Set TMPDIR to a folder the browser can write in.");
    logger().info("The browser cannot use the temporary folder " + given + " (" + *why + "); it gets " + made->string() +
                  " instead");
    return *made;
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

    auto temporaryFolder = ownTemporaryFolderWhereNeeded(options);
    if (!temporaryFolder) return std::unexpected(temporaryFolder.error());
    auto variables = options.environment;
    if (!temporaryFolder->empty()) {
        std::erase_if(variables, [](const auto& variable) { return variable.first == "TMPDIR"; });
        variables.emplace_back("TMPDIR", temporaryFolder->string());
    }
    // Only a browser that runs keeps its folder.
    const auto failed = [&temporaryFolder](std::string why) {
        std::error_code ignored;
        if (!temporaryFolder->empty()) std::filesystem::remove_all(*temporaryFolder, ignored);
        return std::unexpected(std::move(why));
    };

    std::vector<std::string> args = standardArguments(options);
    args.insert(args.begin(), options.executable.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The user's session environment with what the browser's start needs set
    // over it, built before fork: only async-signal-safe calls may follow it
    // in the child.
    std::vector<std::string> env = sessionEnvironment(variables);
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
        return failed("Cannot start the browser.");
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
            return ChromiumProcess(pid, *endpoint, options.userDataDir, *temporaryFolder);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return failed("The browser exited before it opened its debugging port.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return failed("The browser did not open its debugging port in time.");
}

ChromiumProcess::ChromiumProcess(ChromiumProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      endpoint_(std::move(other.endpoint_)),
      userDataDir_(std::move(other.userDataDir_)),
      temporaryFolder_(std::exchange(other.temporaryFolder_, {})) {}

ChromiumProcess& ChromiumProcess::operator=(ChromiumProcess&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    endpoint_ = std::move(other.endpoint_);
    userDataDir_ = std::move(other.userDataDir_);
    temporaryFolder_ = std::exchange(other.temporaryFolder_, {});
    return *this;
}

void ChromiumProcess::terminate() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Also the helpers of the group that outlived the browser.
    kill(-pid_, SIGKILL);
    if (!ended) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (!temporaryFolder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::exchange(temporaryFolder_, {}), ignored);
    }
}

} // namespace navorel
