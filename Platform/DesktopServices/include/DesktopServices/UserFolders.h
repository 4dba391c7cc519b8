#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// Where the user's own folders lie.
class UserFolders {
public:
    virtual ~UserFolders() = default;
    // The desktop folder's locations, the preferred one first.
    virtual std::vector<std::filesystem::path> desktopDirectories() = 0;
};

// The XDG desktop folder (as xdg-user-dir reports it), else ~/Desktop, else
// the home folder; only folders that exist count.
class LiveUserFolders final : public UserFolders {
public:
    std::vector<std::filesystem::path> desktopDirectories() override;
};

// The choice the live folders make, given what xdg-user-dir printed (none
// when it could not run) and the home folder.
std::vector<std::filesystem::path>
chooseDesktopDirectories(const std::optional<std::string>& xdgUserDirOutput, const std::filesystem::path& home,
                         const std::function<bool(const std::filesystem::path&)>& isDirectory);

class FakeUserFolders final : public UserFolders {
public:
    std::vector<std::filesystem::path> desktops;
    std::vector<std::filesystem::path> desktopDirectories() override { return desktops; }
};

struct UserFoldersKey {
    using Value = std::shared_ptr<UserFolders>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
