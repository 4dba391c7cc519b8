/*
 * Finds the desktop folder in order of preference, with the home folder always last as the final
 * fallback; the choice is kept apart from the process call and the filesystem so tests can feed
 * both.
 */
#include "DesktopServices/UserFolders.h"

#include "DesktopProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace navorel {

namespace {
// Uses HOME when it is set and not empty, else the password entry's folder, else the root folder.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}
} // namespace

std::vector<std::filesystem::path>
chooseDesktopDirectories(const std::optional<std::string>& xdgUserDirOutput, const std::filesystem::path& home,
                         const std::function<bool(const std::filesystem::path&)>& isDirectory) {
    std::vector<std::filesystem::path> found;
    if (xdgUserDirOutput) {
        // Line ends are stripped first because the program's output ends in a newline, and with it
        // the path would name no folder.
        std::string reported = *xdgUserDirOutput;
        while (!reported.empty() && (reported.back() == '\n' || reported.back() == '\r')) reported.pop_back();
        // xdg-user-dir answers the home folder itself when the desktop is
        // turned off; that is the last resort anyway.
        const std::filesystem::path folder(reported);
        if (folder.is_absolute() && folder != home && isDirectory(folder)) found.push_back(folder);
    }
    const auto desktop = home / "Desktop";
    // ~/Desktop is tried only when the xdg-user-dir answer was not taken, so the list holds at
    // most two folders.
    if (found.empty() && isDirectory(desktop)) found.push_back(desktop);
    found.push_back(home);
    return found;
}

std::vector<std::filesystem::path> LiveUserFolders::desktopDirectories() {
    return chooseDesktopDirectories(desktop::captureOutput({"xdg-user-dir", "DESKTOP"}), homeFolder(),
                                    [](const std::filesystem::path& folder) {
                                        // The error_code overload reports an unreadable path as no
                                        // folder instead of throwing.
                                        std::error_code error;
                                        return std::filesystem::is_directory(folder, error);
                                    });
}

UserFoldersKey::Value UserFoldersKey::liveValue() { return std::make_shared<LiveUserFolders>(); }
UserFoldersKey::Value UserFoldersKey::testValue() { return std::make_shared<FakeUserFolders>(); }

} // namespace navorel
