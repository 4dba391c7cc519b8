/*
 * Reads per-process facts from /proc. A ProcFolder keeps one descriptor on /proc open from
 * construction to destruction, and its processFolders and readExecutable resolve names relative to
 * it. The free functions instead build the /proc/<pid> path on each call, then stat the folder or
 * read its cmdline, cwd link or environ. When the descriptor cannot be opened, the ProcFolder
 * members answer as if nothing could be told.
 */
#include "ProcessFiles.h"

#include "Workspace/ProcessStat.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace navorel {

namespace {
// For example, pid 42 gives "/proc/42".
std::string processFolder(int pid) { return "/proc/" + std::to_string(pid); }

// Accepts only a non-empty, all-digit name, so entries such as "self" and ".." are skipped: "123"
// passes, while "" and "12a" fail.
bool isNumber(const char* name) {
    if (!*name) return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9') return false;
    }
    return true;
}
} // namespace

// If the open fails, descriptor_ stays negative and each member checks for that.
ProcFolder::ProcFolder() : descriptor_(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ProcFolder::~ProcFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::vector<ProcessFolder> ProcFolder::processFolders() const {
    std::vector<ProcessFolder> folders;
    if (descriptor_ < 0) return folders;
    // The listing gets a descriptor of its own: closing it closes the one it reads.
    const int listing = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return folders;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(::fdopendir(listing), ::closedir);
    // When fdopendir fails, no DIR owns `listing`, so it is closed by hand.
    if (!proc) {
        ::close(listing);
        return folders;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        // atoi cannot misread here, since isNumber let through digits only.
        if (isNumber(entry->d_name)) folders.push_back({std::atoi(entry->d_name), entry->d_ino});
    }
    // readdir gives no numeric order, so for example 100, 9, 10 becomes 9, 10, 100.
    std::ranges::sort(folders, {}, &ProcessFolder::pid);
    return folders;
}

bool ProcFolder::readExecutable(int pid, std::filesystem::path& executable) const {
    // "%d/exe" for any int needs at most 15 characters plus the NUL.
    char link[32];
    std::snprintf(link, sizeof link, "%d/exe", pid);
    char target[PATH_MAX];
    // readlinkat writes no NUL; a length that fills the whole buffer may be truncated, so it is
    // read as unreadable below.
    const ssize_t length = descriptor_ < 0 ? -1 : ::readlinkat(descriptor_, link, target, sizeof target);
    std::string_view read = length > 0 && static_cast<std::size_t>(length) < sizeof target
                                ? std::string_view(target, static_cast<std::size_t>(length))
                                : std::string_view();
    // As programOfProcess: a program updated since it started runs its deleted file.
    static constexpr std::string_view deleted = " (deleted)";
    // For example, "/usr/bin/app (deleted)" becomes "/usr/bin/app".
    if (read.ends_with(deleted)) read.remove_suffix(deleted.size());
    // An unreadable link against an already empty path also answers false, leaving it untouched.
    if (read == executable.native()) return false;
    executable = std::filesystem::path(read);
    return true;
}

std::optional<OwnedFolder> ownedFolderOf(int pid) {
    struct stat folder {};
    // A failed stat means the process has gone or its folder cannot be read.
    if (::stat(processFolder(pid).c_str(), &folder) != 0) return std::nullopt;
    // Ownership compares the folder's owner with the real user id.
    return OwnedFolder{{pid, folder.st_ino}, folder.st_uid == ::getuid()};
}

std::vector<std::string> argumentsOf(int pid) {
    std::vector<std::string> arguments;
    if (const auto cmdline = readSmallFile(processFolder(pid) + "/cmdline")) {
        std::size_t start = 0;
        while (start < cmdline->size()) {
            auto end = cmdline->find('\0', start);
            // A last argument without a trailing NUL is still taken whole; a trailing NUL adds no
            // empty item, so "a\0b\0" gives {"a", "b"}.
            if (end == std::string::npos) end = cmdline->size();
            arguments.push_back(cmdline->substr(start, end - start));
            start = end + 1;
        }
    }
    return arguments;
}

std::filesystem::path workingFolderOf(int pid) {
    std::error_code error;
    // The error_code overload does not throw, so a gone process or a denied read gives an empty
    // path.
    auto folder = std::filesystem::read_symlink(processFolder(pid) + "/cwd", error);
    return error ? std::filesystem::path() : folder;
}

std::optional<std::string> environmentOf(int pid) { return readSmallFile(processFolder(pid) + "/environ"); }

} // namespace navorel
