#include "RunningAppleScript/ApplicationScriptsFolder.h"

#include "Dependencies/DependencyValues.h"
#include "PrivateDirectory.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace navorel {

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
        if (!folder || createPrivateDirectories(*folder)) return std::nullopt;
        return folder;
    };
}

namespace {

// The test process's folder, made on first use and removed when the process
// ends. A forked child that exits normally leaves it to its parent.
class ProcessScriptsFolder {
public:
    ProcessScriptsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "navorel-scripts-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ProcessScriptsFolder() {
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
        static const ProcessScriptsFolder folder;
        return folder.path();
    };
}

std::size_t removeStaleTemporaryScripts(std::filesystem::file_time_type changedBefore) {
    const auto scriptsFolder = dependency<ApplicationScriptsFolderKey>()();
    if (!scriptsFolder) return 0;
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*scriptsFolder / "Temp", error)) {
        std::error_code entryError;
        if (entry.is_symlink(entryError) || !entry.is_regular_file(entryError)) continue;
        const auto changed = std::filesystem::last_write_time(entry.path(), entryError);
        if (entryError || changed >= changedBefore) continue;
        if (std::filesystem::remove(entry.path(), entryError)) ++removed;
    }
    return removed;
}

} // namespace navorel
