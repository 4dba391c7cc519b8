#include "ActionTransport/RuntimeFolder.h"
#include "Concurrency/ContinuousClock.h"
#include "ConfigFolder/ConfigFolder.h"
#include "SocketFolders/SocketFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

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

namespace {

// Whether `folder` is one we made and can trust: a real folder (no link) of
// this user that no one else can enter. Never creates it.
bool isOurPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> readRecord(const std::filesystem::path& record) {
    std::ifstream in(record);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty() || line.front() != '/') return std::nullopt;
    return std::filesystem::path(line);
}

bool writeRecord(const std::filesystem::path& record, const std::filesystem::path& folder) {
    std::string side = record.string() + ".tmp-XXXXXX";
    UniqueFd fd(::mkostemp(side.data(), O_CLOEXEC));
    if (!fd.isValid()) return false;
    const std::string text = folder.string() + "\n";
    const bool written = ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    fd.reset();
    if (!written || ::rename(side.c_str(), record.c_str()) != 0) {
        ::unlink(side.c_str());
        return false;
    }
    return true;
}

// Without a session runtime folder (or with one too deep for the socket): a
// folder with an unguessable name in the temporary folder, made by mkdtemp
// and recorded in our config folder so that the application and its front
// ends find the same one. A fixed name there ("navorel-<uid>") could be
// created first by another local user, which would stop us; a recorded
// folder that went (the temporary folder was cleaned), that is no longer
// ours or whose socket path would not fit is replaced the same way. A
// temporary folder too deep for the socket leaves the choice to /tmp.
std::expected<std::filesystem::path, std::string> recordedTemporaryFolder() {
    // Only a folder the environment names will do: the password database
    // needs the C library's name services, which the static front end cannot
    // load safely, and a record below /tmp could be put there first by
    // another user.
    const auto config = configFolder();
    if (!config)
        return std::unexpected(std::string("neither a runtime folder that leaves room for the socket nor HOME is set"));
    std::error_code error;
    std::filesystem::create_directories(*config, error);
    if (auto made = ensurePrivateFolder(*config); !made) return std::unexpected(made.error());

    auto lock = FileLock::acquire(*config / "runtime-folder.lock", FileLock::Wait::yes);
    if (!lock) return std::unexpected(lock.error());
    const auto record = *config / "runtime-folder";
    if (auto recorded = readRecord(record);
        recorded && isOurPrivateFolder(*recorded) && socketPathFits(actionSocketPath(*recorded)))
        return *recorded;

    const std::string name = "navorel-" + std::to_string(::geteuid()) + "-XXXXXX";
    // Below the folder: a slash and the socket.
    const auto made = makeFolderWithRoomFor(name, 1 + actionSocketPath({}).native().size());
    if (!made && made.error().in.empty())
        return std::unexpected(std::string("no temporary folder leaves room for the socket's path"));
    if (!made)
        return std::unexpected("cannot create a folder in " + made.error().in.string() + ": " +
                               std::strerror(made.error().error));
    if (!writeRecord(record, *made)) {
        const std::string failure = systemError("cannot record the runtime folder in " + record.string());
        ::rmdir(made->c_str());
        return std::unexpected(failure);
    }
    return *made;
}

} // namespace

std::expected<std::filesystem::path, std::string> actionRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/') {
        const auto folder = std::filesystem::path(runtime) / "navorel";
        if (socketPathFits(actionSocketPath(folder))) return ensurePrivateFolder(folder);
    }
    return recordedTemporaryFolder();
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

std::expected<FileLock, std::string> takeInstanceLockOnceFree(const std::filesystem::path& folder, double seconds) {
    const double deadline = ContinuousClock::now() + seconds;
    for (;;) {
        auto lock = FileLock::acquire(applicationLockPath(folder), FileLock::Wait::no);
        if (!lock) return std::unexpected(lock.error());
        if (lock->has_value()) return std::move(**lock);
        if (ContinuousClock::now() >= deadline) {
            return std::unexpected("the application that was quitting has not ended within " +
                                   std::to_string(static_cast<long>(seconds)) + " seconds");
        }
        ContinuousClock::sleep(0.02);
    }
}

} // namespace navorel
