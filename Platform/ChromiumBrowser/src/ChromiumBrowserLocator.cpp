#include "ChromiumBrowser/ChromiumBrowserLocator.h"

#include "DevTools/ChromiumProfileLock.h"
#include "Processes/ProcessProgram.h"
#include "Workspace/DesktopWindows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace navorel {

namespace {
namespace fs = std::filesystem;

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// An absolute location of the real system, looked up under the host's root.
fs::path underRoot(const fs::path& root, const std::string& absolute) {
    return root / fs::path(absolute).relative_path();
}

std::vector<std::string> nulSeparated(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        parts.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

std::map<std::string, std::string> environmentOf(const fs::path& processFolder) {
    std::map<std::string, std::string> values;
    for (const auto& entry : nulSeparated(processFolder / "environ")) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos) values.emplace(entry.substr(0, equals), entry.substr(equals + 1));
    }
    return values;
}

std::optional<std::string> switchValue(const std::vector<std::string>& arguments, std::string_view name) {
    const std::string prefix = "--" + std::string(name) + "=";
    std::optional<std::string> value;
    // Chromium takes the last of repeated switches.
    for (const auto& argument : arguments) {
        if (argument.starts_with(prefix)) value = argument.substr(prefix.size());
    }
    return value;
}

// What /proc/<pid>/cmdline shows of a process. Chromium rewrites the titles of
// its processes (their command line, switches added by a launcher script
// included) into one line with single spaces, so a value with spaces in it
// can no longer be told from the next argument there.
struct CommandLine {
    std::vector<std::string> arguments;  // as started: NUL-separated
    std::optional<std::string> title;    // rewritten: one line

    bool isHelper() const {
        // Renderers, the GPU process and the zygotes carry --type=; the browser does not.
        if (title) return title->find(" --type=") != std::string::npos;
        return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return a.starts_with("--type="); });
    }
};

CommandLine commandLineOf(const fs::path& processFolder) {
    auto parts = nulSeparated(processFolder / "cmdline");
    // A rewritten title ends without the NUL of the last argument, or with
    // the NULs of the space the old arguments took.
    while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    if (parts.size() == 1 && parts.front().find(' ') != std::string::npos) return {{}, parts.front()};
    return {std::move(parts), std::nullopt};
}

// Whether the profile folder's lock names this process: a running Chromium
// holds its profile by a link "SingletonLock" to "<host name>-<pid>".
bool profileLockedBy(const fs::path& folder, pid_t pid) {
    const auto lock = readChromiumProfileLock(folder);
    return lock && lock->pid == pid;
}

fs::path againstWorkingFolder(const fs::path& processFolder, const fs::path& folder) {
    if (!folder.is_relative()) return folder;
    std::error_code ec;
    return fs::read_symlink(processFolder / "cwd", ec) / folder;
}

// The --user-data-dir of a rewritten title: the value ends at one of the
// spaces after the switch (or at the end), and the right end is the one whose
// folder the process has locked.
std::optional<fs::path> userDataDirInTitle(const std::string& title, const fs::path& processFolder, pid_t pid) {
    static constexpr std::string_view prefix = " --user-data-dir=";
    const auto found = title.rfind(prefix);
    if (found == std::string::npos) return std::nullopt;
    const std::string value = title.substr(found + prefix.size());
    for (std::size_t end = value.find(' '); ; end = value.find(' ', end + 1)) {
        const fs::path candidate = againstWorkingFolder(processFolder, value.substr(0, end));
        if (!candidate.empty() && profileLockedBy(candidate, pid)) return candidate;
        if (end == std::string::npos) return std::nullopt;
    }
}

// The profile folder found by the files the process holds open in it: the
// nearest folder above one of them that the process has locked.
std::optional<fs::path> lockedFolderOfOpenFiles(const fs::path& processFolder, pid_t pid) {
    std::error_code ec;
    std::set<fs::path> looked;
    for (const auto& entry : fs::directory_iterator(processFolder / "fd", ec)) {
        std::error_code linkError;
        const fs::path file = fs::read_symlink(entry.path(), linkError);
        if (linkError || !file.is_absolute()) continue;
        for (fs::path folder = file.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
            if (!looked.insert(folder).second) break;
            if (profileLockedBy(folder, pid)) return folder;
        }
    }
    return std::nullopt;
}

} // namespace

BrowserHost BrowserHost::current() {
    BrowserHost host;
    host.searchPath = environmentValue("PATH");
    host.home = environmentValue("HOME");
    host.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    host.xdgDataHome = environmentValue("XDG_DATA_HOME");
    host.xdgStateHome = environmentValue("XDG_STATE_HOME");
    host.hasDisplay = !environmentValue("DISPLAY").empty() || !environmentValue("WAYLAND_DISPLAY").empty();
    host.ownBrowsersOnly = environmentValue("NAVOREL_BROWSERS") == "own";
    host.uid = getuid();
    host.endpointAnswers = loopbackPortAnswers;
    if (desktop_windows::displayAvailable()) {
        host.frontmostWindowProcess = []() -> std::optional<pid_t> { return desktop_windows::frontmostWindowProcess(); };
        host.hasWindow = [](pid_t pid) { return desktop_windows::hasWindow(pid); };
    }
    return host;
}

std::optional<fs::path> ChromiumBrowserLocator::executable(const ChromiumBrowserKind& kind) const {
    for (const auto& command : kind.commands) {
        std::size_t start = 0;
        const std::string& path = host_.searchPath;
        while (start <= path.size()) {
            const auto end = std::min(path.find(':', start), path.size());
            const std::string folder = path.substr(start, end - start);
            if (!folder.empty()) {
                const fs::path candidate = fs::path(folder) / command;
                if (isExecutableFile(candidate)) return candidate;
            }
            start = end + 1;
        }
    }
    for (const auto& location : kind.installedExecutables) {
        const fs::path candidate = underRoot(host_.fileSystemRoot, location);
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::function<bool(const fs::path&)> ChromiumBrowserLocator::browserProgramTest(const ChromiumBrowserKind& kind) const {
    // A launcher on PATH may itself be the browser binary (or a link to it).
    std::optional<fs::path> launcher = executable(kind);
    if (launcher) {
        std::error_code ec;
        auto canonical = fs::canonical(*launcher, ec);
        if (!ec) launcher = canonical;
    }
    return [kind, launcher](const fs::path& program) { return program == launcher || kind.isBinary(program); };
}

std::vector<RunningChromiumBrowser> ChromiumBrowserLocator::running(const ChromiumBrowserKind& kind) const {
    const auto isBrowserProgram = browserProgramTest(kind);

    std::vector<RunningChromiumBrowser> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(host_.procRoot, ec)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        auto [end, parsed] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (parsed != std::errc() || end != name.data() + name.size()) continue;

        struct stat info{};
        if (stat(entry.path().c_str(), &info) != 0 || info.st_uid != host_.uid) continue;

        const auto exe = programOfProcess(pid, host_.procRoot);
        if (!exe || !isBrowserProgram(*exe)) continue;

        const CommandLine commandLine = commandLineOf(entry.path());
        if (commandLine.isHelper()) continue;

        std::optional<fs::path> userDataDir;
        if (commandLine.title) {
            userDataDir = userDataDirInTitle(*commandLine.title, entry.path(), pid);
        } else if (auto given = switchValue(commandLine.arguments, "user-data-dir"); given && !given->empty()) {
            userDataDir = againstWorkingFolder(entry.path(), *given);
        }
        if (!userDataDir) userDataDir = lockedFolderOfOpenFiles(entry.path(), pid);
        if (!userDataDir) userDataDir = defaultUserDataDir(kind, entry.path());

        if (host_.ownBrowsersOnly && !isOwnProfile(*userDataDir)) continue;

        RunningChromiumBrowser browser{pid, *userDataDir, std::nullopt};
        if (auto endpoint = readDevToolsActivePort(*userDataDir)) {
            if (host_.endpointAnswers && host_.endpointAnswers(*endpoint)) browser.endpoint = *endpoint;
        }
        found.push_back(std::move(browser));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return found;
}

// The folder a browser started without --user-data-dir uses, by the
// environment it was started with.
fs::path ChromiumBrowserLocator::defaultUserDataDir(const ChromiumBrowserKind& kind, const fs::path& processFolder) const {
    const auto environment = environmentOf(processFolder);
    auto value = [&](const std::string& key, const std::string& fallback) {
        auto it = environment.find(key);
        return it != environment.end() && !it->second.empty() ? it->second : fallback;
    };
    const std::string home = value("HOME", host_.home);
    std::string configHome = value("CHROME_CONFIG_HOME", value("XDG_CONFIG_HOME", host_.xdgConfigHome));
    if (configHome.empty()) configHome = home + "/.config";
    return fs::path(configHome) / kind.configFolder;
}

ChromiumBrowserLocation ChromiumBrowserLocator::locate(const ChromiumBrowserKind& kind) const {
    return ChromiumBrowserLocation{executable(kind), running(kind)};
}

namespace {
fs::path ownBrowsersFolder(const BrowserHost& host) {
    const fs::path dataHome = host.xdgDataHome.empty() ? fs::path(host.home) / ".local/share" : fs::path(host.xdgDataHome);
    return dataHome / "navorel" / "browsers";
}
} // namespace

fs::path ChromiumBrowserLocator::ownProfileFolder(const ChromiumBrowserKind& kind) const {
    return ownBrowsersFolder(host_) / kind.bundleIdentifier;
}

fs::path ChromiumBrowserLocator::logFile(const ChromiumBrowserKind& kind) const {
    const fs::path stateHome =
        host_.xdgStateHome.empty() ? fs::path(host_.home) / ".local/state" : fs::path(host_.xdgStateHome);
    return stateHome / "navorel" / (kind.bundleIdentifier + ".log");
}

bool ChromiumBrowserLocator::isOwnProfile(const fs::path& userDataDir) const {
    const fs::path folder = ownBrowsersFolder(host_).lexically_normal();
    const fs::path inside = userDataDir.lexically_normal().lexically_relative(folder);
    return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

} // namespace navorel
