/*
 * Locates the folder that script runs write into. The live value is under XDG_DATA_HOME or
 * ~/.local/share and is created private. The test value is a temporary folder per process, removed
 * when the process exits, and leftovers of killed test processes are cleared before it is made.
 * removeStaleTemporaryScripts deletes older regular files from the "Temp" subfolder of whichever
 * folder the dependency currently supplies.
 */
#include "RunningAppleScript/ApplicationScriptsFolder.h"

#include "Dependencies/DependencyValues.h"
#include "PrivateDirectory.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace navorel {

// Relative values are ignored, just like unset ones. Example: with XDG_DATA_HOME unset and
// HOME=/home/a, the answer is /home/a/.local/share/navorel/Scripts.
std::optional<std::filesystem::path> applicationScriptsFolderPath(const char* xdgDataHome, const char* home) {
    std::filesystem::path dataHome;
    if (xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
        dataHome = xdgDataHome;
    } else if (home && std::filesystem::path(home).is_absolute()) {
        dataHome = std::filesystem::path(home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    return dataHome / "navorel" / "Scripts";
}

ApplicationScriptsFolderKey::Value ApplicationScriptsFolderKey::liveValue() {
    return []() -> std::optional<std::filesystem::path> {
        auto folder = applicationScriptsFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        // Runs on each call of the returned function, so the environment is read every time; a
        // truthy answer from createPrivateDirectories counts as failure and gives no folder.
        if (!folder || createPrivateDirectories(*folder)) return std::nullopt;
        return folder;
    };
}

namespace {

// Test folders are named after their process: "navorel-scripts-<pid>-XXXXXX".
constexpr std::string_view testFolderPrefix = "navorel-scripts-";

} // namespace

// A test process removes its folder when it exits, but one ended by a signal
// (an application a test kills, a test that crashed) cannot; the next test
// process clears up after it.
void removeTestScriptFoldersOfEndedProcesses(const std::filesystem::path& temporary) {
    // With the error_code overload, a folder that cannot be opened yields an empty loop instead of
    // an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(testFolderPrefix)) continue;
        const std::string rest = name.substr(testFolderPrefix.size());
        const auto dash = rest.find('-');
        // For "navorel-scripts-4242-AbC123", rest is "4242-AbC123" and the dash sits at 4; a dash
        // at 0 means there is no process number.
        if (dash == std::string::npos || dash == 0) continue;
        pid_t pid = 0;
        const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + dash, pid);
        // The number must fill everything before the dash; zero and negatives are rejected,
        // because kill with them targets process groups, not one process.
        if (parsed != std::errc() || end != rest.data() + dash || pid <= 0) continue;
        struct stat status {};
        // lstat does not follow symlinks, so only real directories owned by this user are
        // considered.
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
            continue;
        }
        // Signal 0 only tests whether the process exists; only ESRCH proves it has ended, while
        // EPERM means a live process of another user.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to judge
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

namespace {

// The test process's folder, made on first use and removed when the process
// ends. A forked child that exits normally leaves it to its parent.
class ProcessScriptsFolder {
public:
    // Clears folders of ended test processes first, then has mkdtemp replace the XXXXXX; if that
    // fails, path_ stays empty and the test value answers none.
    ProcessScriptsFolder() {
        const auto temporary = std::filesystem::temp_directory_path();
        removeTestScriptFoldersOfEndedProcesses(temporary);
        std::string pattern = (temporary / (std::string(testFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ProcessScriptsFolder() {
        // owner_ is the process that built the folder; a forked child has a different process ID
        // and leaves the folder alone.
        if (!path_ || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(*path_, ignored);
    }
    ProcessScriptsFolder(const ProcessScriptsFolder&) = delete;
    ProcessScriptsFolder& operator=(const ProcessScriptsFolder&) = delete;

    const std::optional<std::filesystem::path>& path() const { return path_; }

private:
    const pid_t owner_ = ::getpid();
    std::optional<std::filesystem::path> path_;
};

} // namespace

ApplicationScriptsFolderKey::Value ApplicationScriptsFolderKey::testValue() {
    return []() -> std::optional<std::filesystem::path> {
        // Made on the first call and destroyed at normal process exit, which removes the folder.
        static const ProcessScriptsFolder folder;
        return folder.path();
    };
}

// Answers how many files were removed; only files last changed strictly before changedBefore are
// candidates, and a missing folder removes nothing.
std::size_t removeStaleTemporaryScripts(std::filesystem::file_time_type changedBefore) {
    const auto scriptsFolder = dependency<ApplicationScriptsFolderKey>()();
    if (!scriptsFolder) return 0;
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*scriptsFolder / "Temp", error)) {
        std::error_code entryError;
        // Symlinks and anything that is not a regular file are skipped, and an entry whose status
        // cannot be read is skipped with them.
        if (entry.is_symlink(entryError) || !entry.is_regular_file(entryError)) continue;
        const auto changed = std::filesystem::last_write_time(entry.path(), entryError);
        // Files changed at or after the cutoff stay, so do files whose time cannot be read.
        if (entryError || changed >= changedBefore) continue;
        if (std::filesystem::remove(entry.path(), entryError)) ++removed;
    }
    return removed;
}

} // namespace navorel
