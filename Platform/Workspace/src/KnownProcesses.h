#pragma once

#include "ProcessCommand.h"
#include "ProcessFiles.h"
#include "Workspace/ProcessStat.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace navorel {

// What the workspace has read of the processes, kept from one look to the
// next: a desktop runs thousands of processes, and an action looks at them
// several times (to find its program, to bring it forward, to answer it).
// A process is known by its folder (see ProcessFolder): a later process
// with its id is read anew. Which program file it runs is read again by
// every look while the process is young, and after that at most every
// `programRereadInterval`: a process may exec another program, which
// nothing else tells of, and a new one often does so at once (a shell that
// starts a program, a launcher that hands over to it), one that has run for
// a while seldom. What follows from the program (its arguments, the
// launcher's mark in its environment) is read once for as long as it runs
// the same one; whether it is this user's, and its session, once for its
// life (a process may leave its session, never join one it was not started
// in). An interpreter may exec itself with another script, so its command
// line is read anew in every look.
class KnownProcesses {
    struct Known;

public:
    // How long a process counts as young, and how often the program file of
    // one that is not is read again.
    static constexpr auto youth = std::chrono::seconds(2);
    static constexpr auto programRereadInterval = std::chrono::seconds(1);

    // One look: holds the table while it lasts, so that looks from several
    // threads take turns. Whatever it reads fresh it reads once.
    class Look {
    public:
        explicit Look(KnownProcesses& table);

        // This user's processes, in id order, each brought up to date:
        // one read of /proc, and each process's program file.
        const std::vector<int>& ownProcesses();

        // Whether the process is this user's and runs: brought up to date
        // when this look has not seen it yet.
        bool isOwn(int pid);
        // The program file it runs; empty when that cannot be told.
        const std::filesystem::path& executable(int pid);
        // Whether its program file is an interpreter's (see isInterpreter).
        bool runsInterpreter(int pid);
        // What it runs; an empty command for a process that has gone or is
        // another user's, which no application of this user's is a helper of.
        const CommandLine& commandLine(int pid);
        // Its state, read fresh once per look; none when it has gone.
        const std::optional<ProcessStat>& stat(int pid);
        // Its state and what it runs; none when it has gone.
        std::optional<ProcessInfo> process(int pid);
        // The session it runs in, as first read; none when it has gone.
        std::optional<int> session(int pid);
        // The desktop entry file a launcher started it from (see
        // launchedDesktopFile); none when it names none.
        std::optional<std::filesystem::path> launchedFile(int pid);

    private:
        // The process brought up to date once in this look; null when it has gone.
        KnownProcesses::Known* known(int pid);

        std::unique_lock<std::mutex> lock_;
        KnownProcesses& table_;
        ProcFolder proc_;
        std::uint64_t number_;
        std::vector<int> own_;
        bool listed_ = false;
        std::unordered_map<int, std::optional<ProcessStat>> stats_;
        std::unordered_map<int, CommandLine> interpreterCommands_;
    };

private:
    struct Known {
        ProcessFolder folder;
        bool own = false;
        std::filesystem::path executable;
        bool interpreter = false;
        // The look that last brought it up to date.
        std::uint64_t look = 0;
        std::chrono::steady_clock::time_point firstSeen;
        std::chrono::steady_clock::time_point programRead;
        // Read when a look first needs them.
        std::optional<CommandLine> commandLine;
        std::optional<std::optional<std::filesystem::path>> launchedFile;
        std::optional<int> session;
    };

    // Brings the process of this folder up to date; null when it has gone.
    Known* update(const ProcessFolder& folder, std::uint64_t look, const ProcFolder& proc);

    std::mutex mutex_;
    std::map<int, Known> known_;
    std::uint64_t looks_ = 0;
};

} // namespace navorel
