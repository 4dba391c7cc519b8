#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// What /proc tells of processes, each file read on its own call.

// A process's folder under /proc. The kernel numbers the folder of each
// process anew: a later process that gets the id has a folder of another
// number, so that the two tell one process from the other without reading
// the start time.
struct ProcessFolder {
    int pid = 0;
    ino_t inode = 0;
};

// /proc, opened once for the many reads of one look: each read then
// names only the process's own folder.
class ProcFolder {
public:
    ProcFolder();
    ~ProcFolder();
    ProcFolder(const ProcFolder&) = delete;
    ProcFolder& operator=(const ProcFolder&) = delete;

    // Every process's folder, in id order.
    std::vector<ProcessFolder> processFolders() const;
    // Reads which program file process `pid` runs, as programOfProcess
    // tells it (empty when that cannot be told), into `executable`, and
    // answers whether that changed it. A look reads this of every process:
    // nothing is made anew while it stays the same.
    bool readExecutable(int pid, std::filesystem::path& executable) const;

private:
    int descriptor_ = -1;
};

// The folder of process `pid`, with whether this user owns the process;
// none when it has gone.
struct OwnedFolder {
    ProcessFolder folder;
    bool own = false;
};
std::optional<OwnedFolder> ownedFolderOf(int pid);

// Its arguments as it was given them, its own name first.
std::vector<std::string> argumentsOf(int pid);
// Its working folder; empty when that cannot be told.
std::filesystem::path workingFolderOf(int pid);
// The environment it started with, NUL-separated.
std::optional<std::string> environmentOf(int pid);

} // namespace navorel
