/*
 * Tests of StartedPrograms, which keeps each recorded start (process id, start time, session,
 * bundle identifier, name) and matches running processes against it. A process belongs to a start
 * when it shares the start's session and is not a later process that reuses the start's process id
 * or the session's id. forgetEnded drops starts with nothing of theirs still running, but only
 * starts that the `added()` marker it is given already covers. mayConcern lets a caller read only
 * the processes that could affect any start.
 */
#include "Workspace/StartedPrograms.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {
// Builds the few fields these tests compare; state 'S' stands for a running process and 'Z' for
// one that waits to be reaped.
ProcessStat process(int pid, unsigned long long startTime, int session, char state = 'S') {
    ProcessStat stat;
    stat.pid = pid;
    stat.startTime = startTime;
    stat.session = session;
    stat.state = state;
    return stat;
}

// Started as process 100 in session 99, which the process that started it began.
const StartedPrograms::Start suite{100, 5000, 99, "org.example.suite", "Suite"};

// Reduces startOf's answer to the bundle identifier, so each case can expect a plain string or
// nullopt.
std::optional<std::string> startedAs(const StartedPrograms& started, const ProcessStat& stat) {
    const auto start = started.startOf(stat);
    return start ? std::optional(start->bundleIdentifier) : std::nullopt;
}
} // namespace

TEST(StartedPrograms, AProcessBelongsToTheStartOfItsSession) {
    StartedPrograms started;
    started.add(suite);
    struct Case {
        const char* what;
        ProcessStat process;
        std::optional<std::string> expected;
    };
    // Process 99 at 9000 leads session 99 but began after the start at 5000, so the session id was
    // reused and the process has nothing to do with the start.
    const std::vector<Case> cases{
        {"the process started", process(100, 5000, 99), "org.example.suite"},
        {"what it started, its launcher there or not", process(101, 5100, 99), "org.example.suite"},
        {"a later process that got its id", process(100, 9000, 7), std::nullopt},
        {"a process of another session", process(102, 5200, 7), std::nullopt},
        {"the first of a later session that got the session's id", process(99, 9000, 99), std::nullopt},
    };
    for (const auto& [what, stat, expected] : cases) EXPECT_EQ(startedAs(started, stat), expected) << what;
}

TEST(StartedPrograms, AStartIsForgottenOnceNothingOfItRuns) {
    struct Case {
        const char* what;
        std::vector<ProcessStat> processes;
        bool kept;
    };
    const std::vector<Case> cases{
        {"its process runs", {process(100, 5000, 99), process(7, 1, 7)}, true},
        {"its launcher handed over and ended", {process(101, 5100, 99)}, true},
        {"its process waits to be reaped", {process(100, 5000, 99, 'Z')}, false},
        {"nothing of it runs", {process(7, 1, 7)}, false},
        {"a later process has its id", {process(100, 9000, 7)}, false},
        {"a later session has its session's id", {process(99, 9000, 99), process(101, 9100, 99)}, false},
    };
    for (const auto& [what, processes, kept] : cases) {
        StartedPrograms started;
        started.add(suite);
        // The marker is taken right after add, so this look covers the suite start and may forget
        // it.
        started.forgetEnded(processes, started.added());
        EXPECT_EQ(started.empty(), !kept) << what;
    }
}

// A look that read the processes before a start was added cannot tell
// whether that start runs.
TEST(StartedPrograms, AStartAddedAfterTheLookBeganIsKept) {
    StartedPrograms started;
    started.add(suite);
    // This marker covers only the suite start, so the editor start added next cannot be forgotten
    // by this look.
    const auto seen = started.added();
    started.add({200, 6000, 199, "org.example.editor", "Editor"});
    started.forgetEnded({process(7, 1, 7)}, seen);
    EXPECT_EQ(startedAs(started, process(100, 5000, 99)), std::nullopt);
    EXPECT_EQ(startedAs(started, process(200, 6000, 199)), "org.example.editor");
}

// A look reads the state only of the processes a start may concern: the
// starts it forgets from those are the ones it forgets from all of them.
TEST(StartedPrograms, TheProcessesItMayConcernTellWhatEnded) {
    const std::vector<std::vector<ProcessStat>> looks{
        {process(100, 5000, 99), process(7, 1, 7)},
        {process(101, 5100, 99), process(300, 1, 300)},
        {process(100, 5000, 99, 'Z'), process(7, 1, 7)},
        {process(7, 1, 7), process(8, 2, 7)},
        {process(100, 9000, 7)},
        {process(99, 9000, 99), process(101, 9100, 99)},
    };
    for (std::size_t look = 0; look < looks.size(); ++look) {
        StartedPrograms all;
        all.add(suite);
        // The copy holds the same start, so both objects judge the same look, once read in full
        // and once filtered.
        StartedPrograms concerned = all;
        std::vector<ProcessStat> theirs;
        for (const auto& stat : looks[look]) {
            if (concerned.mayConcern(stat.pid, stat.session)) theirs.push_back(stat);
        }
        // Process 7 in session 7 matches neither pid 100 nor session 99, so the filtered look
        // drops it.
        EXPECT_FALSE(concerned.mayConcern(7, 7)) << look;
        all.forgetEnded(looks[look], all.added());
        concerned.forgetEnded(theirs, concerned.added());
        // Filtering must not change the verdict; e.g. look 3 keeps only the zombie 100, and both
        // objects still forget the start.
        EXPECT_EQ(concerned.empty(), all.empty()) << look;
    }
}
