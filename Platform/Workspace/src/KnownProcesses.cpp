/*
 * Keeps a table of processes keyed by id and brings each entry up to date at most once per look.
 * Each Look holds the table's mutex and gets a new look number, and update compares an entry's
 * number with it before reading anything. A folder of another inode under a known id is a later
 * process and is read anew. What follows from the program file is kept in the entry until
 * readExecutable reports a change. Stats and interpreters' command lines are kept only in the
 * Look.
 */
#include "KnownProcesses.h"

#include "Interpreters.h"
#include "Workspace/DesktopTies.h"

#include <algorithm>

namespace navorel {

KnownProcesses::Known* KnownProcesses::update(const ProcessFolder& folder, std::uint64_t look, const ProcFolder& proc) {
    auto found = known_.find(folder.pid);
    // An id absent from the table, or held by a folder of another inode, is read again through
    // ownedFolderOf; when that finds nothing, the stale entry is dropped as well.
    if (found == known_.end() || found->second.folder.inode != folder.inode) {
        // A process not seen before, or a later one that got the id.
        const auto owned = ownedFolderOf(folder.pid);
        if (!owned) {
            if (found != known_.end()) known_.erase(found);
            return nullptr;
        }
        Known fresh;
        fresh.folder = owned->folder;
        fresh.own = owned->own;
        fresh.firstSeen = std::chrono::steady_clock::now();
        found = known_.insert_or_assign(folder.pid, std::move(fresh)).first;
    }
    Known& process = found->second;
    // Already brought up to date by this look, so nothing is read twice.
    if (process.look == look) return &process;
    process.look = look;
    // For a process that is not this user's, no program file is read, so its executable stays
    // empty.
    if (!process.own) return &process;
    const auto now = std::chrono::steady_clock::now();
    const bool young = now - process.firstSeen < youth;
    // Worked: a process first seen at 0 s has its program file read in every look until 2 s. After
    // that, a look at 2.5 s whose last read was at 2.2 s skips it, and one at 3.3 s reads it.
    if (!young && now - process.programRead < programRereadInterval) return &process;
    process.programRead = now;
    if (proc.readExecutable(folder.pid, process.executable)) {
        // It runs another program now (or has gone): what followed from the
        // one it ran is read again.
        process.interpreter = !process.executable.empty() && isInterpreter(process.executable);
        // Clearing these makes commandLine and launchedFile read them again for the new program.
        process.commandLine.reset();
        process.launchedFile.reset();
    }
    return &process;
}

// lock_ is declared before number_, so the mutex is held before looks_ is incremented and each
// look gets a distinct number.
KnownProcesses::Look::Look(KnownProcesses& table) : lock_(table.mutex_), table_(table), number_(++table.looks_) {}

const std::vector<int>& KnownProcesses::Look::ownProcesses() {
    if (listed_) return own_;
    listed_ = true;
    const auto folders = proc_.processFolders();
    // Processes that have gone are forgotten.
    std::erase_if(table_.known_, [&](const auto& known) {
        // binary_search relies on processFolders listing the folders in pid order.
        return !std::ranges::binary_search(folders, known.first, {}, &ProcessFolder::pid);
    });
    for (const auto& folder : folders) {
        const auto* process = table_.update(folder, number_, proc_);
        if (process && process->own) own_.push_back(folder.pid);
    }
    return own_;
}

KnownProcesses::Known* KnownProcesses::Look::known(int pid) {
    auto found = table_.known_.find(pid);
    // A process this look has already seen is returned without any read.
    if (found != table_.known_.end() && found->second.look == number_) return &found->second;
    // A pid this look has not seen is read again, so the inode check in update tells whether it is
    // still the same process.
    const auto owned = ownedFolderOf(pid);
    if (!owned) {
        if (found != table_.known_.end()) table_.known_.erase(found);
        return nullptr;
    }
    return table_.update(owned->folder, number_, proc_);
}

bool KnownProcesses::Look::isOwn(int pid) {
    const auto* process = known(pid);
    return process && process->own;
}

const std::filesystem::path& KnownProcesses::Look::executable(int pid) {
    static const std::filesystem::path none;
    const auto* process = known(pid);
    if (!process || !process->own) return none;
    return process->executable;
}

bool KnownProcesses::Look::runsInterpreter(int pid) {
    const auto* process = known(pid);
    return process && process->own && process->interpreter;
}

const CommandLine& KnownProcesses::Look::commandLine(int pid) {
    static const CommandLine none;
    auto* process = known(pid);
    if (!process || !process->own) return none;
    if (process->interpreter) {
        // An interpreter's command line is kept only for this look, never in the table, since it
        // may exec itself with another script without its program file changing.
        if (const auto read = interpreterCommands_.find(pid); read != interpreterCommands_.end()) return read->second;
        return interpreterCommands_.emplace(pid, commandLineOf(pid, process->executable)).first->second;
    }
    if (!process->commandLine) process->commandLine = commandLineOf(pid, process->executable);
    return *process->commandLine;
}

const std::optional<ProcessStat>& KnownProcesses::Look::stat(int pid) {
    if (const auto read = stats_.find(pid); read != stats_.end()) return read->second;
    // A failed read is kept too, as an empty optional, so a process that has gone is not read
    // again within the look.
    return stats_.emplace(pid, readProcessStat(pid)).first->second;
}

std::optional<ProcessInfo> KnownProcesses::Look::process(int pid) {
    const auto& state = stat(pid);
    if (!state) return std::nullopt;
    ProcessInfo info;
    static_cast<ProcessStat&>(info) = *state;
    // A process that is not this user's still gets its stat, with an empty command line.
    static_cast<CommandLine&>(info) = commandLine(pid);
    return info;
}

std::optional<int> KnownProcesses::Look::session(int pid) {
    auto* process = known(pid);
    if (!process) return std::nullopt;
    if (!process->session) {
        const auto& state = stat(pid);
        // When stat fails, the session stays unset and is tried again on a later call.
        if (!state) return std::nullopt;
        process->session = state->session;
    }
    return process->session;
}

std::optional<std::filesystem::path> KnownProcesses::Look::launchedFile(int pid) {
    auto* process = known(pid);
    if (!process || !process->own) return std::nullopt;
    if (!process->launchedFile) {
        const auto environment = environmentOf(pid);
        // The optional of optional also remembers a read that found no entry, so that read is not
        // repeated.
        process->launchedFile = environment ? launchedDesktopFile(*environment, pid) : std::nullopt;
    }
    return *process->launchedFile;
}

} // namespace navorel
