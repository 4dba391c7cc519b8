/*
 * Tests a Scriptacular run from start to end: it composes its AppleScript and any JavaScript,
 * writes them as temp files, hands them to a fake script host, maps the host's reply or error
 * text, and then removes the files. Each test gets a fresh RunEnvironment whose fake host records
 * every call, including the folder's files at that moment, the script text, the handler name, the
 * arguments and the held look-aheads. The host answers from a queue or a responder, so assertions
 * can check the temp folder exactly as the host saw it. The last two tests cover the sweeps of
 * stale scripts and of per-process test folders.
 */
#include "RunningAppleScript/Scriptacular.h"

#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "RunningAppleScript/ReferenceDateClock.h"
#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace navorel;
using namespace navorel::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Builds a browser action aimed at the `chrome` target with the last flag false. Tests that pass
// true expect a standalone script with no browser detection.
std::shared_ptr<Scriptacular> actionRunner(std::string applescript = "return success(\"ok\")",
                                           std::string javascript = "", Scriptacular::Arguments args = {}) {
    return Scriptacular::create(std::move(applescript), std::move(args), std::move(javascript), chrome, false);
}

// A success reply is a three-element array: a true flag, a version string and the payload as JSON
// text, which the runner decodes. For example, "\"ok\"" decodes to ok, while "not json" fails to
// decode.
nlohmann::json successReply(std::string payload, std::string version = "124.0") {
    return nlohmann::json::array({true, std::move(version), std::move(payload)});
}

// Reads the whole file through its stream buffer. A missing file gives an empty string rather than
// an error.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stem of the AppleScript path is the base name both temp files share, e.g. "757382400.25" for
// "757382400.25.applescript". It dereferences the optional, so call it only after a run has set
// the path.
std::string baseNameOf(const Scriptacular& runner) { return runner.tempApplescriptURL->stem().string(); }

class ScriptExecutionTest : public ::testing::Test {
protected:
    // Fake host, reported errors, diagnostics and the temp folder, all fresh for each test.
    RunEnvironment env;
};

TEST_F(ScriptExecutionTest, BlankScriptIsRefusedAndReportedWithoutTouchingAnything) {
    // A script of only whitespace counts as missing even though JavaScript is given.
    auto runner = Scriptacular::create(" \n\t\n ", {}, "return 1", TargetContext::focussed(), false);

    const auto result = runner->runReturningString();

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), ScriptacularError::missingScript);
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    EXPECT_EQ(env.reportedErrors()[0].caseName, "missingScript");
    EXPECT_THAT(env.host->calls(), IsEmpty()); // no detection either
    // The temp folder was never created, so the blank check comes before any file work.
    EXPECT_FALSE(std::filesystem::exists(env.tempFolder()));
}

// The host may start on the browser's first answer while the script is
// composed; what it started serves the run only while the run lasts.
TEST_F(ScriptExecutionTest, ABrowserRunLooksAheadForItsBrowserAndHoldsItOnlyWhileItRuns) {
    // Queued replies are used one per host call, in order: first the browser action, then the
    // standalone script.
    env.host->enqueueReply(successReply("\"ok\""));
    ASSERT_TRUE(actionRunner()->runReturningString());
    env.host->enqueueReply(successReply("\"done\""));
    ASSERT_TRUE(Scriptacular::create("return \"done\"", {}, "", chrome, true)->runReturningString());

    EXPECT_THAT(env.host->lookedAhead(), ElementsAre(chrome.id()));  // a standalone script names no browser
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The first call ran while the look-ahead for its browser was still held. By the second call
    // it had been released, so the standalone run held nothing.
    EXPECT_THAT(calls[0].heldLookAheads, ElementsAre(chrome.id()));
    EXPECT_THAT(calls[1].heldLookAheads, IsEmpty());
}

TEST_F(ScriptExecutionTest, FilesExistWhileTheHostRunsAndAreGoneAfterSuccess) {
    // In the composed script the placeholder line is replaced by code that reads the written .js
    // file. The check below on the script text confirms the file's path appears there.
    auto runner = actionRunner("set nativeTab to 1\n__JAVASCRIPT_EXECUTION_CODE__", "return document.title");
    env.host->enqueueReply(successReply("[\"Title\"]"));

    const auto result = runner->runReturningStrings();

    ASSERT_TRUE(result) << result.error();
    EXPECT_THAT(*result, ElementsAre("Title"));
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string base = baseNameOf(*runner);
    // The snapshot was taken during the call, so both files appear under the shared base name, in
    // the order .applescript then .js.
    EXPECT_THAT(fileNames(calls[0].folderFiles), ElementsAre(base + ".applescript", base + ".js"));
    EXPECT_EQ(calls[0].scriptFile, *runner->tempApplescriptURL);
    EXPECT_EQ(calls[0].scriptFile.parent_path(), env.tempFolder());
    EXPECT_EQ(calls[0].handlerName, runner->applescript.mainHandlerName);
    // The composed script reads the JavaScript file the run wrote.
    EXPECT_NE(calls[0].scriptText.find(runner->tempJavascriptURL->string()), std::string::npos);
    // The composed text must also carry a loop that repeats six times.
    EXPECT_NE(calls[0].scriptText.find("repeat 6 times"), std::string::npos);
    // After success no file is left in the temp folder.
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(ScriptExecutionTest, FilesAreGoneAfterFailuresToo) {
    // The four cases are: a reply with a false flag, a host error text, a success reply whose
    // payload is not JSON, and a completion with neither reply nor error. Every one must fail
    // runReturningTabData.
    struct Case {
        const char* name;
        ScriptCompletion completion;
    };
    const std::vector<Case> cases{
        {"failure reply", {nlohmann::json::array({false, "", 5}), std::nullopt}},
        {"host error", {std::nullopt, "Syntax Error: Expected end of line. (-2741)"}},
        {"undecodable payload", {successReply("not json"), std::nullopt}},
        {"neither", {std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runner = actionRunner("return success(1)", "return 1");
        env.host->enqueue(c.completion);
        // The host persists across loop iterations, so calls pile up and each case compares
        // against the count before it.
        const auto before = env.host->calls().size();

        EXPECT_FALSE(runner->runReturningTabData());

        const auto calls = env.host->calls();
        ASSERT_EQ(calls.size(), before + 1);
        // Both files existed during the call in every case, so the cleanup check covers two real
        // files.
        EXPECT_EQ(calls.back().folderFiles.size(), 2u);
        EXPECT_THAT(env.tempFileNames(), IsEmpty());
    }
}

TEST_F(ScriptExecutionTest, ScriptWithoutJavascriptWritesOnlyTheAppleScriptFile) {
    // Whitespace-only JavaScript counts as none: no .js file is written and tempJavascriptURL
    // stays empty.
    auto runner = actionRunner("return success(true)", " \n ");
    env.host->enqueueReply(successReply("true"));

    ASSERT_TRUE(runner->runReturningBool());

    EXPECT_FALSE(runner->tempJavascriptURL);
    EXPECT_THAT(fileNames(env.host->calls()[0].folderFiles), ElementsAre(baseNameOf(*runner) + ".applescript"));
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(ScriptExecutionTest, TheJavascriptFileHoldsTheWrappedSource) {
    auto runner = actionRunner("return success(1)", "return 42");
    std::string seen;
    // The responder runs inside the host call while the files still exist, so it can open the .js
    // file found beside the script by their shared stem.
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        seen = readFile(call.scriptFile.parent_path() / (call.scriptFile.stem().string() + ".js"));
        return ScriptCompletion{successReply("[\"42\"]"), std::nullopt};
    });

    ASSERT_TRUE(runner->runReturningStrings());
    // The file holds the wrapped source, not the bare "return 42".
    EXPECT_EQ(seen, runner->javascript.wrappedSource());
}

TEST_F(ScriptExecutionTest, FilesAreNamedAfterTheCreationTime) {
    // Base names come from the clock's value when the runner is created. withFraction is made
    // before the second override, so its 757382400.25 becomes "757382400.25", while whole's
    // 757382401.0 keeps its ".0" as "757382401.0".
    DependencyOverride<ReferenceDateClockKey> clock([] { return 757382400.25; });
    auto withFraction = actionRunner("return success(1)", "return 1");
    DependencyOverride<ReferenceDateClockKey> wholeClock([] { return 757382401.0; });
    auto whole = actionRunner();
    env.host->enqueueReply(successReply("[\"1\"]"));
    env.host->enqueueReply(successReply("\"1\""));

    ASSERT_TRUE(withFraction->runReturningStrings());
    ASSERT_TRUE(whole->runReturningString());

    const auto calls = env.host->calls();
    EXPECT_THAT(fileNames(calls[0].folderFiles), ElementsAre("757382400.25.applescript", "757382400.25.js"));
    EXPECT_THAT(fileNames(calls[1].folderFiles), ElementsAre("757382401.0.applescript"));
}

TEST_F(ScriptExecutionTest, ArgumentsReachTheHandlerInKeyOrder) {
    // The arguments are given as newUrl, b, a but sorted by key, so the handler receives the
    // values for a, b and newUrl, in that order.
    auto runner = actionRunner("return success(newUrl)", "", {{"newUrl", "https://example.com/"}, {"b", "2"}, {"a", "1"}});
    env.host->enqueueReply(successReply("\"x\""));

    ASSERT_TRUE(runner->runReturningString());

    const auto call = env.host->calls().at(0);
    EXPECT_THAT(call.arguments, ElementsAre("1", "2", "https://example.com/"));
    // The handler's parameter list follows the same key order as the values.
    EXPECT_NE(call.scriptText.find("on " + runner->applescript.mainHandlerName + "(a, b, newUrl)"),
              std::string::npos);
}

TEST_F(ScriptExecutionTest, StandaloneScriptGetsOnlyTheHandlerAndReturnRewrites) {
    // In a standalone script only two things change: the name placeholder becomes the generated
    // handler name, and `return success()` becomes `return my success({})`. Nothing else is added.
    auto runner = Scriptacular::create("on __MAIN_HANDLER_NAME__()\n    return success()\nend", {}, "",
                                       TargetContext::focussed(), true);
    // The version is empty because no browser takes part.
    env.host->enqueueReply(successReply("[]", ""));

    ASSERT_TRUE(runner->runReturningStrings());

    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u); // no detection for a standalone script
    EXPECT_EQ(calls[0].scriptText,
              "on " + runner->applescript.mainHandlerName + "()\n    return my success({})\nend");
    // A standalone run keeps the focussed context it was given.
    EXPECT_EQ(runner->targetContext, TargetContext::focussed());
}

TEST_F(ScriptExecutionTest, MissingScriptsFolder) {
    // When no scripts folder can be located, the run fails before any host call and reports the
    // error once, under its case name.
    DependencyOverride<ApplicationScriptsFolderKey> none([] { return std::optional<std::filesystem::path>(); });
    auto runner = actionRunner();

    const auto result = runner->runReturningString();

    EXPECT_EQ(result.error(), ScriptacularError::unableToLocateApplicationScriptsFolder);
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    EXPECT_EQ(env.reportedErrors()[0].caseName, "unableToLocateApplicationScriptsFolder");
    EXPECT_THAT(env.host->calls(), IsEmpty());
}

TEST_F(ScriptExecutionTest, TempThatIsAFileCannotBecomeTheFolder) {
    // A regular file at the temp folder's path makes folder creation fail with a reported
    // POSIXError. The host is never called and the file's contents stay untouched.
    std::ofstream(env.tempFolder()) << "in the way";
    auto runner = actionRunner("return success(1)", "return 1");

    const auto result = runner->runReturningString();

    EXPECT_EQ(result.error(), ScriptacularError::unableToCreateTempFolder);
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    EXPECT_EQ(env.reportedErrors()[0].typeName, "POSIXError");
    EXPECT_THAT(env.host->calls(), IsEmpty());
    EXPECT_EQ(readFile(env.tempFolder()), "in the way");
}

TEST_F(ScriptExecutionTest, ATempFolderRemovedBetweenRunsIsMadeAgain) {
    // The folder is deleted after each run, so the second run must create it again rather than
    // assume it exists.
    for (int run = 0; run < 2; ++run) {
        env.host->enqueueReply(successReply("\"ok\""));
        const auto result = actionRunner("return success(1)", "return 1")->runReturningString();
        ASSERT_TRUE(result) << "run " << run << ": " << result.error();
        std::filesystem::remove_all(env.tempFolder());
    }
    EXPECT_EQ(env.host->calls().size(), 2u);
}

TEST_F(ScriptExecutionTest, TaskThatCannotBePreparedIsAWriteFailureAndTheFilesStillGo) {
    // The host fails while preparing the task, before any call. The runner maps this to
    // unableToWrite, still removes both files, and logs two lines: the host error first, then its
    // own.
    env.host->failPreparingWith("The file couldn't be opened. (-43)");
    auto runner = actionRunner("return success(1)", "return 1");

    const auto result = runner->runReturningString();

    EXPECT_EQ(result.error(), ScriptacularError::unableToWrite);
    EXPECT_THAT(env.host->calls(), IsEmpty());
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    // The reported error takes its code, -43, from the number in parentheses at the end of the
    // text.
    EXPECT_EQ(env.reportedErrors()[0], (ErrorValue{"ScriptHostError", "scriptError", -43,
                                                   "The file couldn't be opened. (-43)"}));
    const auto lines = env.diagnostics.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "🔴 Couldn't initialize task: | ScriptHostError: The file couldn't be opened. (-43)");
    EXPECT_EQ(lines[1], " | ScriptacularError: " + errorDescription(ScriptacularError::unableToWrite));
}

TEST_F(ScriptExecutionTest, AFileThatCannotBeWrittenEndsTheRunBeforeTheHost) {
    // A creation time whose text is longer than any file name may be.
    DependencyOverride<ReferenceDateClockKey> clock([] { return 1e300; });
    // Written out as text, 1e300 gives a base name longer than a file name may be. Writing fails
    // with a POSIXError before the host is called, and nothing is left behind.
    auto runner = actionRunner("return success(1)", "return 1");

    const auto result = runner->runReturningString();

    EXPECT_EQ(result.error(), ScriptacularError::unableToWrite);
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    EXPECT_EQ(env.reportedErrors()[0].typeName, "POSIXError");
    EXPECT_THAT(env.host->calls(), IsEmpty());
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

TEST_F(ScriptExecutionTest, AFailedRemovalIsReportedAndLeavesTheResultAsItWas) {
    auto runner = actionRunner();
    // Putting a non-empty folder where the script was makes the removal fail after the run. The
    // successful result is still returned, and only the removal is reported.
    env.host->setResponder([](const FakeScriptHost::Call& call) {
        // Something else puts a non-empty folder where the script was.
        std::filesystem::remove(call.scriptFile);
        std::filesystem::create_directories(call.scriptFile / "inside");
        return ScriptCompletion{successReply("\"ok\""), std::nullopt};
    });

    const auto result = runner->runReturningString();

    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "ok");
    ASSERT_EQ(env.reportedErrors().size(), 1u);
    EXPECT_EQ(env.reportedErrors()[0].typeName, "POSIXError");
}

// Each case gives a host error text, the error it must map to, and whether it is reported. Code
// -1728 for an application means browserNotFound; for a window or tab it means the matching
// runtime error; any other -1728 stays a host error. The window text that also mentions -2741
// still maps to windowNotFound, so the window match is tried before the syntax-error case.
TEST_F(ScriptExecutionTest, HostErrorTextsMapInOrder) {
    struct Case {
        std::string text;
        ScriptRunError expected;
        bool reported;
    };
    const std::vector<Case> cases{
        {"Can’t get application id \"com.google.chrome\". (-1728)", ScriptacularError::browserNotFound, false},
        {"Can’t get application \"Chromium\". (-1728)", ScriptacularError::browserNotFound, false},
        // A window or tab that closed while the script ran: the browser is there.
        {"Can’t get window 1. (-1728) after a syntax error (-2741)", AppleScriptRuntimeError::windowNotFound, false},
        {"Can’t get window id 1830. (-1728)", AppleScriptRuntimeError::windowNotFound, false},
        {"Can’t get tab id \"C69A2CC17E9D\". (-1728)", AppleScriptRuntimeError::tabNotFound, false},
        {"Can’t get item 9 of {1, 2}. (-1728)", ScriptHostError{"Can’t get item 9 of {1, 2}. (-1728)"}, true},
        // A syntax error keeps its text, which names the construct and its line.
        {"Expected end of line but found identifier (line 3). (-2741)",
         ScriptHostError{"Expected end of line but found identifier (line 3). (-2741)"}, true},
        {"The variable x is not defined. (-2753)", ScriptacularError::malformedScript, true},
        {"Invalid type in JSON write (NSDate). (-10000)", ScriptacularError::jsonEncodingFailed, true},
        {"Executing JavaScript through AppleScript is turned off. Turn on Allow JavaScript from Apple Events. (12)",
         ScriptacularError::javascriptFromAppleEventsDisabled, false},
        {"Not authorized to send Apple Events to Google Chrome. (-1743)",
         ScriptHostError{"Not authorized to send Apple Events to Google Chrome. (-1743)"}, true},
        {"AppleEvent timed out. (-1712)", ScriptHostError{"AppleEvent timed out. (-1712)"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh environment per case keeps reported errors and diagnostics from carrying over.
        RunEnvironment local;
        local.host->enqueueError(c.text);

        const auto result = actionRunner()->runReturningString();

        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.expected);
        const auto reported = local.reportedErrors();
        if (c.reported) {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0].typeName, "ScriptHostError");
            EXPECT_EQ(reported[0].description, c.text);
        } else {
            EXPECT_THAT(reported, IsEmpty());
        }
        // Every case logs exactly one diagnostic line, whether or not it is reported.
        EXPECT_THAT(local.diagnostics.lines(), ElementsAre(StartsWith("🔴 Runtime error | ScriptHostError: AppleScript error ")));
    }
}

// The log keeps only the error number, plus a fixed label for -2700, -1700 and -1728. An
// unlabelled number such as 42 appears bare, and text without a number in final parentheses logs
// "without a number". None of the message text reaches the log.
TEST_F(ScriptExecutionTest, LogsNameTheErrorButHoldNoValueOfTheScript) {
    struct Case {
        std::string text;
        std::string logged;
    };
    const std::vector<Case> cases{
        {"Runtime error: secret-page-text (-2700)", "AppleScript error -2700 (script error)"},
        {"Can’t make \"secret-page-text\" into type integer. (-1700)", "AppleScript error -1700 (coercion failed)"},
        {"Can’t get item 9 of {\"secret-page-text\"}. (-1728)", "AppleScript error -1728 (object not found)"},
        {"custom secret-page-text (42)", "AppleScript error 42"},
        {"secret-page-text (or so)", "AppleScript error without a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RunEnvironment local;
        local.host->enqueueError(c.text);

        EXPECT_FALSE(actionRunner()->runReturningString());
        EXPECT_THAT(local.diagnostics.lines(), ElementsAre("🔴 Runtime error | ScriptHostError: " + c.logged));
    }
}

TEST_F(ScriptExecutionTest, CompletionWithNeitherReplyNorError) {
    // A completion with neither a reply nor an error maps to malformedScriptResult and is not
    // reported.
    env.host->enqueue({std::nullopt, std::nullopt});

    const auto result = actionRunner()->runReturningString();

    EXPECT_EQ(result.error(), ScriptacularError::malformedScriptResult);
    EXPECT_THAT(env.reportedErrors(), IsEmpty());
}

TEST_F(ScriptExecutionTest, ThePreferredNameStepsAsideForAFileThatHoldsIt) {
    DependencyOverride<ReferenceDateClockKey> clock([] { return 757382400.5; });
    // A file already using the name "757382400.5.applescript" pushes this run to "757382400.5-2".
    // The other file is neither overwritten nor removed.
    std::filesystem::create_directories(env.tempFolder());
    std::ofstream(env.tempFolder() / "757382400.5.applescript") << "another run's script";
    auto runner = actionRunner("return success(1)", "return 1");
    env.host->enqueueReply(successReply("[\"1\"]"));

    ASSERT_TRUE(runner->runReturningStrings());

    EXPECT_THAT(fileNames(env.host->calls()[0].folderFiles),
                ElementsAre("757382400.5-2.applescript", "757382400.5-2.js", "757382400.5.applescript"));
    EXPECT_EQ(readFile(env.tempFolder() / "757382400.5.applescript"), "another run's script");
    EXPECT_THAT(env.tempFileNames(), ElementsAre("757382400.5.applescript"));
}

TEST_F(ScriptExecutionTest, TwoRunnersOfTheSameInstantKeepTheirFilesApart) {
    // Both runners get the same base name at creation, so the run must settle on a free name when
    // it writes the files.
    DependencyOverride<ReferenceDateClockKey> clock([] { return 757382400.125; });
    auto first = actionRunner("return success(1)", "return 1");
    auto second = actionRunner("return success(2)", "return 2");
    ASSERT_EQ(first->runtimeFilesBasename, second->runtimeFilesBasename);

    // Both scripts run at once: each waits until the other has started.
    std::barrier bothRunning(2);
    std::mutex seenMutex;
    std::vector<std::size_t> filesSeen;
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        bothRunning.arrive_and_wait();
        {
            std::lock_guard lock(seenMutex);
            // Each run counts the folder's files while both are held at the barrier. Four means
            // two files for each run.
            filesSeen.push_back(env.tempFileNames().size());
        }
        bothRunning.arrive_and_wait(); // neither removes its files before both have looked
        const bool isFirst = call.scriptText.find("return my success(1)") != std::string::npos;
        return ScriptCompletion{successReply(isFirst ? "[\"1\"]" : "[\"2\"]"), std::nullopt};
    });
    // Starts as an error, so a thread that never assigns a result leaves a failure.
    ScriptRunResult<std::vector<std::string>> firstResult = std::unexpected(ScriptacularError::noTempFile);
    std::thread other([&] { firstResult = first->runReturningStrings(); });
    const auto secondResult = second->runReturningStrings();
    other.join();

    ASSERT_TRUE(firstResult);
    ASSERT_TRUE(secondResult);
    EXPECT_THAT(*firstResult, ElementsAre("1"));
    EXPECT_THAT(*secondResult, ElementsAre("2"));
    EXPECT_NE(*first->tempApplescriptURL, *second->tempApplescriptURL);
    for (const auto& runner : {first, second}) {
        // Each runner's two files share one stem.
        EXPECT_EQ(runner->tempJavascriptURL->stem(), runner->tempApplescriptURL->stem());
    }
    // One of them has the time's own name, the other a suffixed one.
    EXPECT_THAT((std::vector{baseNameOf(*first), baseNameOf(*second)}),
                ::testing::UnorderedElementsAre("757382400.125", "757382400.125-2"));
    EXPECT_THAT(filesSeen, ElementsAre(4u, 4u));
    EXPECT_THAT(env.tempFileNames(), IsEmpty());
}

} // namespace

// Files last written before startedAt are removed, including the hidden name with a suffix, which
// gives a count of 3. The file written after startedAt stays as a running one.
TEST_F(ScriptExecutionTest, ScriptsAKilledRunLeftAreRemovedAtStartButARunningOnesStay) {
    std::filesystem::create_directories(env.tempFolder());
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string name : {"757382400.5.applescript", "757382400.5.js", ".757382400.5.applescript.a1B2c3"}) {
        std::ofstream(env.tempFolder() / name) << "secret selector";
        std::filesystem::last_write_time(env.tempFolder() / name, old);
    }
    std::ofstream(env.tempFolder() / "757382999.0.applescript") << "a run at work";
    const auto startedAt = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);

    EXPECT_EQ(removeStaleTemporaryScripts(startedAt), 3u);
    EXPECT_THAT(env.tempFileNames(), ElementsAre("757382999.0.applescript"));
}

TEST(TestScriptFolders, OnlyFoldersOfEndedProcessesOfThisUserGo) {
    // mkdtemp fills in the Xs to make a fresh folder, keeping this test apart from the real temp
    // area.
    char pattern[] = "/tmp/navorel-sweep-XXXXXX";
    const std::filesystem::path temporary = ::mkdtemp(pattern);
    // A process that has ended: a child, reaped.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string self = std::to_string(::getpid());
    const std::string gone = std::to_string(ended);
    // Only "navorel-scripts-<pid>-<suffix>" folders whose pid has ended may go. The current pid, a
    // name with no pid, a pid with no suffix and another prefix must all stay.
    for (const std::string& name : std::vector<std::string>{"navorel-scripts-" + gone + "-a1B2c3", "navorel-scripts-" + self + "-d4E5f6",
                                   "navorel-scripts-x1Y2z3", "navorel-scripts-" + gone, "navorel-other-" + gone + "-g7H8i9"}) {
        std::filesystem::create_directories(temporary / name / "Temp");
    }
    // A link named like a folder of an ended process is not followed.
    std::filesystem::create_directory_symlink(temporary / ("navorel-scripts-" + self + "-d4E5f6"),
                                              temporary / ("navorel-scripts-" + gone + "-j1K2l3"));

    removeTestScriptFoldersOfEndedProcesses(temporary);

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"navorel-scripts-" + self + "-d4E5f6", "navorel-scripts-x1Y2z3",
                                           "navorel-scripts-" + gone, "navorel-other-" + gone + "-g7H8i9",
                                           "navorel-scripts-" + gone + "-j1K2l3"}));
    // The link target's contents survive, so the link was kept rather than followed.
    EXPECT_TRUE(std::filesystem::exists(temporary / ("navorel-scripts-" + self + "-d4E5f6") / "Temp"));
    // Removes the test's own folder.
    std::filesystem::remove_all(temporary);
}
