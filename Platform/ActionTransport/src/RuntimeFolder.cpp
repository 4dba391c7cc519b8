#include "ActionTransport/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace navorel {

namespace {
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }
} // namespace

std::expected<std::filesystem::path, std::string> ensurePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(systemError("cannot create " + folder.string()));
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(systemError("cannot inspect " + folder.string()));
    if (!S_ISDIR(info.st_mode)) return std::unexpected(folder.string() + " is not a folder");
    if (info.st_uid != ::geteuid()) return std::unexpected(folder.string() + " belongs to another user");
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected(systemError("cannot close " + folder.string() + " to other users"));
    }
    return folder;
}

std::expected<std::filesystem::path, std::string> actionRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') return ensurePrivateFolder(std::filesystem::path(runtime) / "navorel");
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    if (error) temp = "/tmp";
    return ensurePrivateFolder(temp / ("navorel-" + std::to_string(::geteuid())));
}

std::expected<std::optional<FileLock>, std::string> FileLock::acquire(const std::filesystem::path& path, Wait wait) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.isValid()) return std::unexpected(systemError("cannot open " + path.string()));
    const int operation = LOCK_EX | (wait == Wait::no ? LOCK_NB : 0);
    int result;
    while ((result = ::flock(fd.get(), operation)) != 0 && errno == EINTR) {}
    if (result != 0) {
        if (errno == EWOULDBLOCK) return std::optional<FileLock>();
        return std::unexpected(systemError("cannot lock " + path.string()));
    }
    return std::optional<FileLock>(FileLock(std::move(fd)));
}

} // namespace navorel
