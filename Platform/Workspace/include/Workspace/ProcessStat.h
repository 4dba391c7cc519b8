#pragma once

#include <optional>
#include <string>

namespace navorel {

// What /proc/<pid>/stat tells of a process.
struct ProcessStat {
    int pid = 0;
    int parent = 0;
    // The session it runs in: the id of the process that began it, which
    // its processes keep when that one has ended.
    int session = 0;
    char state = '?';
    // When it started, in clock ticks since the machine booted: with the id,
    // what tells a process from a later one that got the same id.
    unsigned long long startTime = 0;
    std::string command;  // the kernel's short name

    // A process that has ended waits to be reaped as a zombie.
    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    // The start time in seconds since boot, as the continuous clock counts.
    double startedAtSeconds() const;
};

// None when there is no such process (or /proc cannot be read).
std::optional<ProcessStat> readProcessStat(int pid);

// The whole of a small file that the kernel answers at once, as /proc's
// are; none when it cannot be read.
std::optional<std::string> readSmallFile(const std::string& file);

} // namespace navorel
