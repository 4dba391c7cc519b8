/*
 * Keeps the programs the workspace started, each numbered in the order it was added. A process
 * belongs to a start when it is the start's first process or is in its session. forgetEnded leaves
 * alone starts numbered at or after a look's copy, and drops the others whose session id a new
 * session leader now holds or whose processes have all ended.
 */
#include "Workspace/StartedPrograms.h"

#include <algorithm>

namespace navorel {

namespace {
// A process of the start's session; a process with the session's own id is
// the first of a later session that got that id.
bool isInSessionOf(const ProcessStat& process, const StartedPrograms::Start& start) {
    return process.session == start.session && process.pid != start.session;
}
} // namespace

// added_ only counts up, so numbers stay distinct even after entries are erased.
void StartedPrograms::add(Start start) { starts_.push_back({std::move(start), added_++}); }

std::optional<StartedPrograms::Start> StartedPrograms::startOf(const ProcessStat& process) const {
    for (const auto& [start, number] : starts_) {
        // The first matching start, in order of adding, wins.
        if (start.isFirstProcess(process) || isInSessionOf(process, start)) return start;
    }
    return std::nullopt;
}

bool StartedPrograms::mayConcern(int pid, int session) const {
    return std::ranges::any_of(starts_, [&](const Entry& entry) {
        // Decided from ids alone, before any stat is read: the first process, the session's own
        // id, or any member of the session.
        return pid == entry.start.pid || pid == entry.start.session || session == entry.start.session;
    });
}

void StartedPrograms::forgetEnded(const std::vector<ProcessStat>& processes, std::uint64_t seen) {
    std::erase_if(starts_, [&](const Entry& entry) {
        // For example, with seen 3, entries numbered 3 and 4 were added after the look's copy and
        // are kept.
        if (entry.number >= seen) return false;
        const Start& start = entry.start;
        // A listed process whose pid is the session id leads a later session that reused that id.
        if (std::ranges::any_of(processes, [&](const ProcessStat& process) { return process.pid == start.session; }))
            return true;
        return std::ranges::none_of(processes, [&](const ProcessStat& process) {
            return !process.hasEnded() && (start.isFirstProcess(process) || isInSessionOf(process, start));
        });
    });
}

} // namespace navorel
