#include "ChromiumBrowser/ChromiumBrowserAccess.h"

#include "DevTools/ChromiumProcess.h"
#include "Logging/SystemLog.h"

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace navorel {

namespace {
constexpr std::uintmax_t logRestartBytes = 4u << 20;

const SystemLog& logger() {
    static const SystemLog log("ChromiumBrowser");
    return log;
}
// The headless browsers we started and have not reaped yet, with the
// temporary folder each got (empty: none of its own). A pid stays here only
// until its reaper has waited for it, so it can never name a stranger's
// process that took over a freed pid.
struct HeadlessChildren {
    std::mutex mutex;
    std::map<pid_t, std::filesystem::path> running;
};
HeadlessChildren& headlessChildren() {
    static HeadlessChildren children;
    return children;
}

// Whether the browser runs in the profile folder `profile`.
bool runsIn(const RunningChromiumBrowser& browser, const std::filesystem::path& profile) {
    return browser.userDataDir.lexically_normal() == profile.lexically_normal();
}

void removeTemporaryFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}
} // namespace

void ChromiumBrowserAccess::endHeadlessBrowsersWeStarted() {
    auto& children = headlessChildren();
    std::lock_guard lock(children.mutex);
    for (const auto& [pid, temporaryFolder] : children.running) {
        ::kill(pid, SIGTERM);
        // We end before the browser does, and with us its reaper: its folder
        // goes now, as nothing makes the ending browser look for its socket.
        removeTemporaryFolder(temporaryFolder);
    }
}

std::expected<DevToolsEndpoint, std::string> ChromiumBrowserAccess::launchProcess(const LaunchRequest& request) {
    std::error_code ec;
    std::filesystem::create_directories(request.userDataDir, ec);
    if (ec) return std::unexpected("Cannot create the browser profile folder: " + ec.message());
    // The profile holds cookies and history: ours alone.
    std::filesystem::permissions(request.userDataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);

    ChromiumProcess::Options options;
    options.executable = request.executable;
    options.userDataDir = request.userDataDir;
    options.isBrowserProgram = request.isBrowserProgram;
    options.headless = request.headless;
    options.quiet = false;
    if (request.logFile) {
        std::filesystem::create_directories(request.logFile->parent_path(), ec);
        std::filesystem::permissions(request.logFile->parent_path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        // Started again from empty past a few megabytes, like the application's own log.
        if (std::filesystem::file_size(*request.logFile, ec) > logRestartBytes && !ec) {
            std::filesystem::remove(*request.logFile, ec);
        }
        options.outputFile = request.logFile;
    }
    auto process = ChromiumProcess::start(options);
    if (!process) {
        return std::unexpected(process.error() +
                               (request.logFile ? " Its messages are in " + request.logFile->string() + "." : ""));
    }
    const pid_t pid = process->pid();
    if (pid <= 0) {
        logger().info("A browser already runs in the profile folder " + request.userDataDir.string() + "; using it");
        return process->endpoint();
    }
    // The browser is our child until it exits: reap it then, so no zombie
    // stays behind in the process table, and remove the temporary folder it
    // got. A browser with a window that outlives us keeps its folder.
    const std::filesystem::path temporaryFolder = process->temporaryFolder();
    if (request.headless) {
        auto& children = headlessChildren();
        std::lock_guard lock(children.mutex);
        children.running.emplace(pid, temporaryFolder);
    }
    std::thread([pid, temporaryFolder] {
        // Wait for the end without reaping, forget the pid, then reap: while
        // the pid is listed it still names our (perhaps dead) child.
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
        }
        {
            auto& children = headlessChildren();
            std::lock_guard lock(children.mutex);
            children.running.erase(pid);
        }
        waitpid(pid, nullptr, 0);
        removeTemporaryFolder(temporaryFolder);
    }).detach();
    return process->endpoint();
}

const RunningChromiumBrowser* ChromiumBrowserAccess::preferredInstance(const std::vector<RunningChromiumBrowser>& running,
                                                                        const std::filesystem::path& ownProfile) const {
    const BrowserHost& host = locator_.host();
    const std::optional<pid_t> front = host.frontmostWindowProcess ? host.frontmostWindowProcess() : std::nullopt;
    // The instance the person sees: the one in front, then one showing a
    // window; then the one we started; else the longest running.
    auto rank = [&](const RunningChromiumBrowser& browser) {
        if (front && browser.pid == *front) return 0;
        if (host.hasWindow && host.hasWindow(browser.pid)) return 1;
        if (runsIn(browser, ownProfile)) return 2;
        return 3;
    };
    const RunningChromiumBrowser* chosen = nullptr;
    for (const auto& browser : running) {
        if (!browser.endpoint) continue;
        if (!chosen || rank(browser) < rank(*chosen)) chosen = &browser;
    }
    return chosen;
}

std::expected<DevToolsEndpoint, BrowserAccessError> ChromiumBrowserAccess::endpoint(std::string_view bundleIdentifier) const {
    const ChromiumBrowserKind* kind = chromiumBrowserKind(bundleIdentifier);
    if (!kind) return std::unexpected(BrowserAccessError{BrowserAccessError::Kind::notInstalled, std::string(bundleIdentifier)});

    const auto location = locator_.locate(*kind);
    const std::filesystem::path ownProfile = locator_.ownProfileFolder(*kind);
    if (auto chosen = preferredInstance(location.running, ownProfile)) return *chosen->endpoint;
    if (!location.running.empty()) {
        logger().notice(kind->name + " runs, but none of its " + std::to_string(location.running.size()) +
                        " instances answers on a debugging port");
        // The one in the folder the application would start it in first: it
        // keeps the application from starting one there.
        const auto own = std::ranges::find_if(location.running, [&](const RunningChromiumBrowser& browser) {
            return runsIn(browser, ownProfile);
        });
        const RunningChromiumBrowser& named = own != location.running.end() ? *own : location.running.front();
        return std::unexpected(BrowserAccessError{.kind = BrowserAccessError::Kind::runningWithoutDebuggingPort,
                                                  .detail = kind->name,
                                                  .instance = {.pid = named.pid,
                                                               .profileFolder = named.userDataDir,
                                                               .isOwnProfile = own != location.running.end()}});
    }
    if (!location.executable) return std::unexpected(BrowserAccessError{BrowserAccessError::Kind::notInstalled, kind->name});

    LaunchRequest request{*location.executable, ownProfile, !locator_.host().hasDisplay,
                          locator_.logFile(*kind), locator_.browserProgramTest(*kind)};
    logger().info("Starting " + kind->name + (request.headless ? " headless" : " with a window") + " in its own profile");
    auto launched = launcher_(request);
    if (!launched) {
        logger().error(kind->name + " did not start: " + launched.error());
        return std::unexpected(BrowserAccessError{BrowserAccessError::Kind::launchFailed, launched.error()});
    }
    return *launched;
}

} // namespace navorel
