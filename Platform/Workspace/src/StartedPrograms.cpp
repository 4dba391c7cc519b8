#include "Workspace/StartedPrograms.h"

#include <algorithm>

namespace navorel {

namespace {
bool isFirstProcessOf(const ProcessStat& process, const StartedPrograms::Start& start) {
    return process.pid == start.pid && process.startTime == start.startTime;
}

// A process with the start's id that is not its first process: the id was
// given again, so the start's session has ended (the kernel keeps an id
// from reuse while a session of that id has processes).
bool isLaterProcessWithItsID(const ProcessStat& process, const StartedPrograms::Start& start) {
    return process.pid == start.pid && process.startTime != start.startTime;
}
} // namespace

void StartedPrograms::add(Start start) { starts_.push_back({std::move(start), added_++}); }

std::optional<StartedPrograms::Start> StartedPrograms::startOf(const ProcessStat& process) const {
    for (const auto& [start, number] : starts_) {
        if (isFirstProcessOf(process, start) || (process.session == start.pid && process.pid != start.pid)) return start;
    }
    return std::nullopt;
}

void StartedPrograms::forgetEnded(const std::vector<ProcessStat>& processes, std::uint64_t seen) {
    std::erase_if(starts_, [&](const Entry& entry) {
        if (entry.number >= seen) return false;
        const Start& start = entry.start;
        if (std::ranges::any_of(processes, [&](const ProcessStat& process) { return isLaterProcessWithItsID(process, start); }))
            return true;
        return std::ranges::none_of(processes, [&](const ProcessStat& process) {
            return !process.hasEnded() && (isFirstProcessOf(process, start) || process.session == start.pid);
        });
    });
}

} // namespace navorel
