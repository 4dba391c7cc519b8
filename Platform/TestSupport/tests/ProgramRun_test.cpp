/*
 * Checks runProgram with /bin/sh scripts: exit status and both outputs, empty input, output larger
 * than a pipe, a given or inherited environment, the kill at the time limit, and a program that
 * cannot start.
 */
#include "TestSupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace navorel;

TEST(ProgramRun, KeepsWhatTheProgramPrintedAndHowItEnded) {
    struct Case {
        std::string script;
        int status;
        std::string out;
        std::string err;
    };
    // The third case expects nothing to be printed, so it needs PROGRAM_RUN_MARK unset here; kill
    // -TERM ends the shell by signal, which runProgram reports as -1.
    const Case cases[] = {
        {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
        {"read line; echo \"[$line]\"", 0, "[]\n", ""},  // input is empty, not the test's own
        {"printf '%s' \"$PROGRAM_RUN_MARK\"", 0, "", ""},
        {"kill -TERM $$", -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto run = runProgram({"/bin/sh", "-c", c.script});
        EXPECT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(ProgramRun, OutputLargerThanAPipeDoesNotStallTheProgram) {
    // Three million and one million bytes are far beyond a pipe's default buffer, and the
    // in-memory files take all of it while the shell still runs.
    const auto run = runProgram({"/bin/sh", "-c", "head -c 3000000 /dev/zero; head -c 1000000 /dev/zero >&2"},
                                {.limit = std::chrono::seconds(60)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), 3000000u);
    EXPECT_EQ(run.err.size(), 1000000u);
}

TEST(ProgramRun, TheEnvironmentIsOursUnlessGiven) {
    // A given environment replaces ours entirely, so HOME is empty in the child.
    const auto given = runProgram({"/bin/sh", "-c", "printf '%s|%s' \"$PROGRAM_RUN_MARK\" \"$HOME\""},
                                  {.environment = std::vector<std::string>{"PROGRAM_RUN_MARK=given"}});
    EXPECT_EQ(given.out, "given|");
    const auto added = runProgram({"/bin/sh", "-c", "printf '%s' \"$PROGRAM_RUN_MARK\""},
                                  {.environment = environmentWith({"PROGRAM_RUN_MARK=added"})});
    EXPECT_EQ(added.out, "added");
    const auto withHome = environmentWith({"HOME=/nowhere"});
    EXPECT_EQ(std::count_if(withHome.begin(), withHome.end(), [](const std::string& v) { return v.starts_with("HOME="); }), 1);
}

TEST(ProgramRun, AProgramPastItsLimitIsKilled) {
    // exec keeps the shell's pid for sleep, so the SIGKILL ends it; the echo written before the
    // kill is still kept.
    const auto run = runProgram({"/bin/sh", "-c", "echo begun; exec sleep 30"}, {.limit = std::chrono::milliseconds(300)});
    EXPECT_TRUE(run.timedOut);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out, "begun\n");
    // Well under sleep's 30 seconds, which shows the kill came at the limit.
    EXPECT_LT(run.took, std::chrono::seconds(20));

    // The test expects posix_spawn to report the missing program, leaving started false.
    EXPECT_FALSE(runProgram({"/nonexistent/program"}).started);
}
