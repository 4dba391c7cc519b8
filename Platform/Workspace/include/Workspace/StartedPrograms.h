#pragma once

#include "Workspace/ProcessStat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

// The programs the workspace started, for the processes they start. A
// program is started in a session of its own, and what its first process
// starts stays in that session even when that process ends: a launcher may
// stay the parent of the program it starts, hand over to it and end, or
// exec it. The first process is known by its id with its start time, so
// that a later process that got its id is never taken for it; the session
// by its id, which the kernel gives to no other process while the session
// has one.
class StartedPrograms {
public:
    struct Start {
        int pid = 0;
        unsigned long long startTime = 0;
        int session = 0;
        std::string bundleIdentifier;
        std::string name;

        // Whether `process` is the one the workspace started, not a later
        // one that got its id.
        bool isFirstProcess(const ProcessStat& process) const {
            return process.pid == pid && process.startTime == startTime;
        }
    };

    void add(Start start);
    bool empty() const { return starts_.empty(); }
    // How many starts were ever added: taken before a look at the
    // processes, it tells `forgetEnded` which starts that look could see.
    std::uint64_t added() const { return added_; }

    // The start `process` belongs to: the one it is the first process of,
    // or the one whose session it runs in.
    std::optional<Start> startOf(const ProcessStat& process) const;

    // Whether a process of id `pid` in `session` may be one of the starts'
    // (the first process, a process of its session) or has the id of one
    // of their sessions: of the others `forgetEnded` needs no state.
    bool mayConcern(int pid, int session) const;

    // Forgets, of the first `seen` starts added, those of which no process
    // is left among `processes` (all of this user's), and those whose
    // session's id a process has (the session ended, and its id was given
    // again).
    void forgetEnded(const std::vector<ProcessStat>& processes, std::uint64_t seen);

private:
    struct Entry {
        Start start;
        std::uint64_t number = 0;
    };
    std::vector<Entry> starts_;
    std::uint64_t added_ = 0;
};

} // namespace navorel
