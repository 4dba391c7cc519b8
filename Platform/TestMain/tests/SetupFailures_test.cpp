/*
 * Runs a fixture program under several gtest filters and checks, from its exit status and output,
 * that a failed shared setup turns its suite's tests into failures while a test that skips itself
 * stays skipped. Every piece of the fixture's output quoted in a failure here passes through
 * `shown`, so that its skip marks cannot make this test count as skipped.
 */
#include "TestSupport/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;

namespace {

// CTest counts a test as skipped when its output holds this, whatever its
// exit status.
const std::string skipMark = "[  SKIPPED ]";

// The fixture's output as a failure here shows it: with the skip mark in it,
// the failure itself would count as a skip.
std::string shown(std::string text) {
    // Searching on from `at` after each replacement moves past it, as the placeholder holds no
    // skip mark; two marks in a line become two placeholders.
    for (auto at = text.find(skipMark); at != std::string::npos; at = text.find(skipMark, at))
        text.replace(at, skipMark.size(), "[ (skip mark) ]");
    return text;
}

} // namespace

TEST(SetupFailures, ATestWhoseSharedSetupFailedFailsWhereGoogleTestWouldSkipIt) {
    struct Case {
        const char* label;
        const char* filter;
        std::vector<std::string> environment;
        int status;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const std::vector<Case> cases{
        {"an assertion in SetUpTestSuite", "FatalSuiteSetup.*", {}, 1,
         {"[  FAILED  ] FatalSuiteSetup.First", "[  FAILED  ] FatalSuiteSetup.Second", "the suite's browser did not start"},
         {skipMark}},
        {"a failure SetUpTestSuite carries on after", "NonFatalSuiteSetup.*", {}, 1,
         {"[  FAILED  ] NonFatalSuiteSetup.Only", "the suite's page server did not start"},
         {skipMark}},
        {"a global environment's assertion", "SoundSuiteSetup.Passes", {"NAVOREL_FAIL_ENVIRONMENT=1"}, 1,
         {"[  FAILED  ] SoundSuiteSetup.Passes", "the environment's desktop did not start"},
         {skipMark}},
        {"a sound setup, and a test that skips itself", "SoundSuiteSetup.*", {}, 0,
         {"[       OK ] SoundSuiteSetup.Passes", "[  SKIPPED ] SoundSuiteSetup.SkipsItself",
          "what the machine lacks by design"},
         {"FAILED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gives the fixture one filter, so only that suite's tests run; the environment
        // case adds NAVOREL_FAIL_ENVIRONMENT=1 to ours.
        const auto run = runProgram({NAVOREL_SETUP_FAILURES_FIXTURE, std::string("--gtest_filter=") + c.filter},
                                    {.environment = environmentWith(c.environment)});
        // A fixture that never started would make every later check meaningless, so this ends the
        // test.
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.status, c.status) << shown(run.out);
        for (const auto& text : c.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << shown(text) << " missing in\n" << shown(run.out);
        for (const auto& text : c.notShown)
            EXPECT_EQ(run.out.find(text), std::string::npos) << shown(text) << " in\n" << shown(run.out);
    }
}
