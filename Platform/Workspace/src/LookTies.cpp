/*
 * Gathers, for one look, what ties processes to installed entries other than the file they run.
 * Each window's pid is mapped to the non-browser entries its marks name. It also takes the desktop
 * file a launcher left in a process's environment, and the starts the workspace recorded.
 */
#include "LookTies.h"

#include <algorithm>

namespace navorel {

Identity identityOf(const InstalledEntry& entry) {
    return {entry.installed.bundleIdentifier, entry.installed.name, !entry.startupWMClass.empty()};
}

LookTies::LookTies(const InstalledEntries& entries, StartedPrograms started, const std::vector<WindowMarks>& windows)
    : entries_(entries), started_(std::move(started)) {
    for (const auto& window : windows) {
        auto& tied = windowEntries_[window.pid];
        for (const std::size_t entry : entries.windows().entriesOf(window)) {
            // Browser entries are left out and repeats skipped; the sort that follows puts each
            // list in entry order.
            if (!entries[entry].isBrowser && std::ranges::find(tied, entry) == tied.end()) tied.push_back(entry);
        }
    }
    for (auto& [pid, tied] : windowEntries_) std::ranges::sort(tied);
}

const std::vector<std::size_t>& LookTies::windowEntriesOf(int pid) const {
    static const std::vector<std::size_t> none;
    const auto found = windowEntries_.find(pid);
    return found == windowEntries_.end() ? none : found->second;
}

std::optional<std::size_t> LookTies::launchedEntryOf(int pid, KnownProcesses::Look& processes) const {
    const auto file = processes.launchedFile(pid);
    if (!file) return std::nullopt;
    const auto entry = entries_.entryAt(*file);
    if (!entry || entries_[*entry].isBrowser) return std::nullopt;
    return entry;
}

std::optional<Identity> LookTies::startedAs(const ProcessStat& process, bool tiedOtherwise,
                                            KnownProcesses::Look& processes) const {
    const auto start = started_.startOf(process);
    if (!start) return std::nullopt;
    const bool namesItsWindows = entries_.namesItsWindows(start->bundleIdentifier);
    const bool first = start->isFirstProcess(process);
    const auto& firstProcess = processes.stat(start->pid);
    // The start has handed over when its first process cannot be read, is a later process under
    // its id, or has ended.
    const bool handedOver = !firstProcess || !start->isFirstProcess(*firstProcess) || firstProcess->hasEnded();
    const bool showsItsWindow = showsWindow(process.pid) && !namesItsWindows;
    // Worked: a process of the started session that is not the first one and is already tied
    // elsewhere gets none. An untied one gets the start's identity if it shows a window and its
    // entry names no window class, or if the first process handed over.
    if (!first && (tiedOtherwise || !(showsItsWindow || handedOver))) return std::nullopt;
    return Identity{start->bundleIdentifier, start->name, namesItsWindows};
}

} // namespace navorel
