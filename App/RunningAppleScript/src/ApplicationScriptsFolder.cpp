#include "RunningAppleScript/ApplicationScriptsFolder.h"

#include "PrivateDirectory.h"

#include <cstdlib>
#include <mutex>
#include <string>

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

ApplicationScriptsFolderKey::Value ApplicationScriptsFolderKey::testValue() {
    return []() -> std::optional<std::filesystem::path> {
        static std::once_flag once;
        static std::optional<std::filesystem::path> folder;
        std::call_once(once, [] {
            std::string pattern = (std::filesystem::temp_directory_path() / "navorel-scripts-XXXXXX").string();
            if (::mkdtemp(pattern.data())) folder = pattern;
        });
        return folder;
    };
}

} // namespace navorel
