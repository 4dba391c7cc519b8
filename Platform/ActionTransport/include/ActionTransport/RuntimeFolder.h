#pragma once

#include "ActionTransport/UniqueFd.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace navorel {

// Where the application and the front end meet: a folder only this user can
// enter, "navorel" in $XDG_RUNTIME_DIR. When the session has no runtime
// folder, or one so deep that the socket's path would not fit in a socket
// address, one made by mkdtemp in the temporary folder (/tmp when $TMPDIR is
// that deep) as "navorel-<uid>-XXXXXX" and recorded in the config folder
// ("$XDG_CONFIG_HOME/navorel/runtime-folder"), so its name cannot be taken
// first by another user. A folder that exists already must be a real folder
// owned by this user and closed to everyone else.
std::expected<std::filesystem::path, std::string> actionRuntimeFolder();

// Creates `folder` with mode 0700 or checks an existing one as above.
std::expected<std::filesystem::path, std::string> ensurePrivateFolder(const std::filesystem::path& folder);

// The application's socket and the two locks: one held by the running
// application, one by a front end while it launches the application.
inline std::filesystem::path actionSocketPath(const std::filesystem::path& folder) { return folder / "actions.sock"; }
inline std::filesystem::path applicationLockPath(const std::filesystem::path& folder) { return folder / "app.lock"; }
inline std::filesystem::path launchLockPath(const std::filesystem::path& folder) { return folder / "launch.lock"; }

// An exclusive advisory lock on a file, released when dropped.
class FileLock {
public:
    enum class Wait { no, yes };
    // None when another process holds the lock and `wait` is no.
    static std::expected<std::optional<FileLock>, std::string> acquire(const std::filesystem::path& path, Wait wait);

private:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// The instance lock in `folder` once the application that holds it has gone,
// waited for at most `seconds`. One that is quitting answers what it had
// taken first, and actions of other workflows may run for a while yet: a
// start before it has gone would find it still there.
std::expected<FileLock, std::string> takeInstanceLockOnceFree(const std::filesystem::path& folder, double seconds);

} // namespace navorel
