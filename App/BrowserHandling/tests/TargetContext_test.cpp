/*
 * Checks TargetContext: its lower-cased identifier, equality and hashing over id and name, the
 * single focussed pseudo-context, building one from a running application, and finding its running
 * process. It also covers activateApp, which brings a running program forward or opens an
 * installed one's desktop entry and waits for its window. The TargetContextWorkspace fixture swaps
 * in a FakeWorkspace, a wait that records each requested pause instead of sleeping, and a
 * diagnostics log state over a FakeDiagnosticsReportLog, so tests can count pauses and read logged
 * lines. Tests that need a fresh workspace or a wait that acts per pause override these again in a
 * narrower scope.
 */
#include "BrowserHandling/TargetContext.h"

#include "BrowserHandling/TargetContextQuery.h"
#include "BrowserHandling/TaskWait.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace navorel;

namespace {
// finished is handed to the application as given and defaults to true; only the windowless-lookup
// test passes false, for the launcher that is found only by a look at every process.
std::shared_ptr<FakeRunningApplication> app(std::optional<std::string> identifier, std::optional<std::string> name,
                                            bool finished = true) {
    return std::make_shared<FakeRunningApplication>(std::move(identifier), std::move(name), finished);
}

class TargetContextWorkspace : public ::testing::Test {
protected:
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    // Holds every pause activateApp requests, in seconds and in order. The tests check its length,
    // which is how long activation waited, and that each entry is 0.2.
    std::vector<double> pauses;
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    // Members are built in declaration order, so pauses exists before this lambda captures this.
    // Nothing actually sleeps, which keeps the long window waits instant.
    DependencyOverride<TaskWaitKey> waitOverride{[this](double seconds) { pauses.push_back(seconds); }};
    std::shared_ptr<FakeDiagnosticsReportLog> reportLog = std::make_shared<FakeDiagnosticsReportLog>();
    // The lambda runs at once: reportLog, declared above, is already built, and the state is
    // marked ready before it is installed. The not-installed test then reads exactly one line from
    // reportLog.
    DependencyOverride<DiagnosticsLogStateKey> diagnosticsOverride{[this] {
        auto state = std::make_shared<DiagnosticsLogState>(reportLog);
        state->markReady();
        return state;
    }()};
};
} // namespace

TEST(TargetContext, StoresTheIdentifierInFullUnicodeLowerCase) {
    TargetContext context("Com.Apple.Safari", "Safari");
    // Both the constructor and setId lower-case the identifier beyond ASCII, while the name is
    // kept as given.
    EXPECT_EQ(context.id(), "com.apple.safari");
    context.setId("ORG.ÄÖÜ.İ");
    // The dotted capital I lower-cases to i with a combining dot, whatever the locale.
    EXPECT_EQ(context.id(), "org.äöü.i\u0307");
    EXPECT_EQ(context.name(), "Safari");
}

TEST(TargetContext, EqualityAndHashingCoverIdAndName) {
    const TargetContext chrome("com.google.chrome", "Google Chrome");
    // Equality lower-cases the identifier but compares the name exactly, so a different name or a
    // longer identifier makes the contexts differ.
    EXPECT_EQ(chrome, TargetContext("COM.Google.Chrome", "Google Chrome"));
    EXPECT_NE(chrome, TargetContext("com.google.chrome", "Chrome"));
    EXPECT_NE(chrome, TargetContext("com.google.chrome.beta", "Google Chrome"));

    // The hash agrees with equality: two contexts that share an id but not a name are two set
    // members, and a lookup needs both to match.
    std::unordered_set<TargetContext> installed{chrome, TargetContext("com.google.chrome", "Chrome")};
    EXPECT_EQ(installed.size(), 2u);
    EXPECT_TRUE(installed.contains(TargetContext("com.google.chrome", "Google Chrome")));
    EXPECT_FALSE(installed.contains(TargetContext("com.google.chrome", "Google Chrome Beta")));
}

TEST(TargetContext, FocussedIsOneValueThatDisplaysLocalised) {
    const TargetContext& focussed = TargetContext::focussed();
    // focussed returns a reference to one object, so its address is the same on every call.
    EXPECT_EQ(&focussed, &TargetContext::focussed());
    EXPECT_EQ(focussed.id(), ".focussed");
    EXPECT_EQ(focussed.name(), "frontmost browser");
    EXPECT_EQ(focussed.displayTitle(), "frontmost browser");
    // A context with the same id but another name is not the pseudo-context.
    EXPECT_NE(TargetContext(".focussed", "Frontmost"), focussed);
    // An ordinary context displays its name as given.
    EXPECT_EQ(TargetContext("com.brave.browser", "Brave Browser").displayTitle(), "Brave Browser");
    EXPECT_EQ(TargetContext::typeDisplayName(), "Interaction Target (Navorel, static snapshot)");
}

TEST(TargetContext, FromRunningApplicationNeedsAnIdentifierAndANameThatAreNotBlank) {
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> name;
        std::optional<TargetContext> expected;
    };
    // The identifier is lower-cased while the name is kept verbatim, surrounding spaces included.
    // An absent or whitespace-only identifier or name gives nullopt, and whitespace here includes
    // tab, newline and the no-break space U+00A0.
    const std::vector<Case> cases{
        {"Com.Google.Chrome", "Google Chrome", TargetContext("com.google.chrome", "Google Chrome")},
        {"org.chromium.Chromium", "  Chromium ", TargetContext("org.chromium.chromium", "  Chromium ")},
        {std::nullopt, "Chromium", std::nullopt},
        {"   ", "Chromium", std::nullopt},
        {"org.chromium.chromium", std::nullopt, std::nullopt},
        {"org.chromium.chromium", " \t\n\u00A0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetContext::fromRunningApplication(*app(c.identifier, c.name)), c.expected)
            << c.identifier.value_or("<none>") << " / " << c.name.value_or("<none>");
    }
}

TEST_F(TargetContextWorkspace, RunningApplicationIsTheFrontmostOrTheFirstWithTheIdentifier) {
    auto nameless = app(std::nullopt, "Nameless");
    auto first = app("COM.Google.Chrome", "Google Chrome");
    auto second = app("com.google.chrome", "Google Chrome");
    workspace->addRunning(nameless);
    workspace->addRunning(first);
    workspace->addRunning(second);

    // Both running entries lower-case to the same id, and the first one added is returned; the
    // entry without an identifier is skipped.
    EXPECT_EQ(TargetContext("com.google.chrome", "Google Chrome").runningApplication(), first);
    EXPECT_EQ(TargetContext("com.vivaldi.vivaldi", "Vivaldi").runningApplication(), nullptr);

    // The pseudo-context maps to the frontmost program, so it yields nullptr until setFrontmost
    // names one.
    EXPECT_EQ(TargetContext::focussed().runningApplication(), nullptr);
    workspace->setFrontmost(second);
    EXPECT_EQ(TargetContext::focussed().runningApplication(), second);
}

TEST_F(TargetContextWorkspace, ActivatingTheFocussedContextWithoutAFrontmostProgramReturnsAtOnce) {
    // An empty frontmost pointer and a frontmost program without an identifier both count as not
    // found. Activation returns before any wait, entry lookup or opening.
    for (const auto& front : {std::shared_ptr<FakeRunningApplication>(), app(std::nullopt, "No identifier")}) {
        workspace->setFrontmost(front);
        const auto activated = TargetContext::focussed().activateApp();
        ASSERT_FALSE(activated);
        EXPECT_EQ(activated.error().kind, ActivationError::Kind::notFound);
    }
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(workspace->locationQueries().empty());
    EXPECT_TRUE(workspace->openedLocations().empty());
}

TEST_F(TargetContextWorkspace, AProgramThatIsNotInstalledIsNotFoundAndNotWaitedFor) {
    const auto activated = TargetContext("org.example.absent", "Absent").activateApp();
    ASSERT_FALSE(activated);
    EXPECT_EQ(activated.error().kind, ActivationError::Kind::notFound);
    // The message names the lower-cased identifier; the same text is logged once, with a red
    // marker in front.
    EXPECT_EQ(activated.error().message, "No installed program has the id org.example.absent");
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_TRUE(pauses.empty());
    const auto lines = reportLog->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "🔴 No installed program has the id org.example.absent");
}

// The browsers' registry starts supported browsers; the one the tests get
// finds none installed, and nothing is opened from a desktop entry instead
// (that would start it in the person's own profile, without a port).
TEST_F(TargetContextWorkspace, ASupportedBrowserIsNeverOpenedFromItsDesktopEntry) {
    // Having a desktop entry under the browser's identifier changes nothing: the result is
    // notFound, as for a program not installed at all.
    workspace->install("com.vivaldi.vivaldi", "/usr/share/applications/vivaldi-stable.desktop");
    const auto activated = TargetContext("com.vivaldi.vivaldi", "Vivaldi").activateApp();
    ASSERT_FALSE(activated);
    EXPECT_EQ(activated.error().kind, ActivationError::Kind::notFound);
    EXPECT_TRUE(workspace->openedLocations().empty());
}

TEST_F(TargetContextWorkspace, AProgramThatCannotBeStartedIsNamedWithWhy) {
    workspace->install("org.example.editor", "/apps/editor.desktop");
    // failOpening makes opening this entry fail with the given reason, which the error message
    // quotes after the name and identifier. Nothing was started, so no pause is taken.
    workspace->failOpening("/apps/editor.desktop", {"/opt/editor/bin/editor: No such file or directory"});
    const auto activated = TargetContext("org.example.editor", "Editor").activateApp();
    ASSERT_FALSE(activated);
    EXPECT_EQ(activated.error().kind, ActivationError::Kind::couldNotStart);
    EXPECT_EQ(activated.error().message,
              "Editor (org.example.editor) couldn't be started: /opt/editor/bin/editor: No such file or directory");
    EXPECT_TRUE(pauses.empty());
}

// With no display to show its window on, a program would run unseen, and
// nothing could bring it forward: it is not started. Nor is a supported
// browser, which would start headless, without a window or a menu bar.
TEST_F(TargetContextWorkspace, WithoutADisplayNoProgramIsStarted) {
    workspace->install("org.example.editor", "/apps/editor.desktop");
    // onOpen would make the editor appear if its entry were opened; the empty openedLocations at
    // the end shows it never was.
    workspace->onOpen("/apps/editor.desktop", app("org.example.editor", "Editor"));
    workspace->install("org.chromium.chromium", "/usr/share/applications/chromium.desktop");
    workspace->setCanShowWindows(false);
    // An ordinary program and a supported browser get messages of the same form, both of kind
    // couldNotStart.
    const std::vector<std::pair<TargetContext, std::string>> cases{
        {TargetContext("org.example.editor", "Editor"),
         "Editor (org.example.editor) couldn't be started: there is no display to show its window on"},
        {TargetContext("org.chromium.chromium", "Chromium"),
         "Chromium (org.chromium.chromium) couldn't be started: there is no display to show its window on"},
    };
    for (const auto& [target, message] : cases) {
        SCOPED_TRACE(target.id());
        const auto activated = target.activateApp();
        ASSERT_FALSE(activated);
        EXPECT_EQ(activated.error().kind, ActivationError::Kind::couldNotStart);
        EXPECT_EQ(activated.error().message, message);
    }
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_TRUE(pauses.empty());
}

// Whether a program that ends during the wait was started by it or ran
// already decides between "could not be started" and "quit".
TEST_F(TargetContextWorkspace, WaitsForTheWindowAndTellsAnEndedProgramByWhetherItRanBefore) {
    struct Case {
        const char* what;
        bool runsBefore;
        int unfinishedChecks;  // -1: never shows a window
        bool ends;             // ends after the second pause
        std::optional<ActivationError::Kind> failure;
        std::size_t expectedPauses;
    };
    // Each pause is 0.2 s. A started program that never finishes launching is answered after 150
    // pauses, 30 s, and one that ran already after 25 pauses, 5 s; in both cases activation still
    // succeeds. Three unfinished checks give three pauses. When the program ends during the second
    // pause, the result is couldNotStart if activation opened it and quit if it was already
    // running.
    const std::vector<Case> cases{
        {"started, shows its window at once", false, 0, false, std::nullopt, 0},
        {"started, shows its window after three checks", false, 3, false, std::nullopt, 3},
        {"started, never shows a window: answered after the longer limit", false, -1, false, std::nullopt, 150},
        {"running, never shows a window: answered after the shorter limit", true, -1, false, std::nullopt, 25},
        {"started, ends before its window shows", false, -1, true, ActivationError::Kind::couldNotStart, 2},
        {"running, ends before its window shows", true, -1, true, ActivationError::Kind::quit, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto program = app("org.example.editor", "Editor");
        // A count of n keeps the program unfinished for n checks; -1 keeps it unfinished for good.
        program->finishLaunchingAfter(c.unfinishedChecks);
        // A fresh workspace per case keeps running programs and opened locations from carrying
        // into the next case; the scoped overrides last for this iteration only.
        auto fresh = std::make_shared<FakeWorkspace>();
        fresh->install("org.example.editor", "/apps/editor.desktop");
        // A program already running is found without opening; otherwise it appears only when its
        // entry is opened.
        if (c.runsBefore) fresh->addRunning(program);
        else fresh->onOpen("/apps/editor.desktop", program);
        DependencyOverride<WorkspaceKey> scoped(fresh);
        pauses.clear();
        // Captures this iteration's case and program by reference; ending the program at the
        // second pause makes each ends case stop after exactly two pauses.
        DependencyOverride<TaskWaitKey> counting([&](double seconds) {
            pauses.push_back(seconds);
            if (c.ends && pauses.size() == 2) program->terminate();
        });

        const auto activated = TargetContext("org.example.editor", "Editor").activateApp();
        if (c.failure) {
            ASSERT_FALSE(activated);
            EXPECT_EQ(activated.error().kind, *c.failure);
        } else {
            ASSERT_TRUE(activated);
            // startedIt is true exactly when activation had to open the entry, and the program is
            // brought forward at least once.
            EXPECT_EQ(activated->startedIt, !c.runsBefore);
            EXPECT_EQ(activated->application, program);
            EXPECT_GE(program->activationCount(), 1);
        }
        EXPECT_EQ(pauses.size(), c.expectedPauses);
        EXPECT_EQ(pauses, std::vector<double>(pauses.size(), 0.2));
        // The entry is opened once for a started program and never for one already running.
        EXPECT_EQ(fresh->openedLocations().size(), c.runsBefore ? 0u : 1u);
    }
}

// A launcher that hands the start over to a process of the same program and
// ends is no failure: the program is that process.
TEST_F(TargetContextWorkspace, ALauncherThatHandsOverIsFollowedToItsProgram) {
    auto launcher = app("org.example.editor", "Editor");
    launcher->finishLaunchingAfter(-1);
    auto program = app("org.example.editor", "Editor");
    workspace->install("org.example.editor", "/apps/editor.desktop");
    workspace->onOpen("/apps/editor.desktop", launcher);
    // The first pause ends the launcher and adds the real program under the same id; later pauses
    // only record.
    DependencyOverride<TaskWaitKey> handingOver([&](double seconds) {
        pauses.push_back(seconds);
        if (pauses.size() > 1) return;
        launcher->terminate();
        workspace->addRunning(program);
    });
    const auto activated = TargetContext("org.example.editor", "Editor").activateApp();
    ASSERT_TRUE(activated);
    // Activation returns the handed-over process, not the launcher it opened, and brings it
    // forward exactly once.
    EXPECT_EQ(activated->application, program);
    EXPECT_EQ(program->activationCount(), 1);
}

// A launcher whose entry announces its program's window may hand the start
// to a copy of the program that runs already (under another entry) and end
// before that copy shows the window: the window is waited for all the same.
TEST_F(TargetContextWorkspace, ALauncherThatHandsOverToARunningCopyIsFollowedToTheWindowItShows) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "window announced" : "no window announced");
        auto launcher = app("org.example.writer", "Writer");
        launcher->setProcessIdentifier(20);
        launcher->finishLaunchingAfter(-1);
        launcher->setWindowMayFollowItsEnd(announced);
        auto copy = app("org.example.writer", "Writer");
        copy->setProcessIdentifier(21);
        auto fresh = std::make_shared<FakeWorkspace>();
        fresh->install("org.example.writer", "/apps/writer.desktop");
        fresh->onOpen("/apps/writer.desktop", launcher);
        DependencyOverride<WorkspaceKey> scoped(fresh);
        pauses.clear();
        // The launcher, pid 20, ends at the first pause, and the copy, pid 21, appears at the
        // third. When the launcher announced its window, its end is no failure and activation
        // takes three pauses and returns the copy. Without the announcement, the end at the first
        // pause is couldNotStart, and the copy is never added because no third pause comes.
        DependencyOverride<TaskWaitKey> handingOver([&](double seconds) {
            pauses.push_back(seconds);
            if (pauses.size() == 1) launcher->terminate();
            if (pauses.size() == 3) fresh->addRunning(copy);
        });
        const auto activated = TargetContext("org.example.writer", "Writer").activateApp();
        if (announced) {
            ASSERT_TRUE(activated);
            EXPECT_EQ(activated->application, copy);
            EXPECT_EQ(pauses.size(), 3u);
        } else {
            ASSERT_FALSE(activated);
            EXPECT_EQ(activated.error().message, "Writer (org.example.writer) couldn't be started: it ended before it showed a window");
            EXPECT_EQ(pauses.size(), 1u);
        }
    }
}

// A launcher that stays the parent of the program it starts shows no window
// itself: the program is the process of the same entry that shows one.
TEST_F(TargetContextWorkspace, TheProgramIsTheProcessThatShowsItsWindow) {
    auto launcher = app("org.example.suite", "Suite");
    // The launcher, pid 10, never finishes launching. The program, pid 11, under the same id,
    // appears at the second pause and is returned as started and brought forward once.
    launcher->setProcessIdentifier(10);
    launcher->finishLaunchingAfter(-1);
    auto program = app("org.example.suite", "Suite");
    program->setProcessIdentifier(11);
    workspace->install("org.example.suite", "/apps/suite.desktop");
    workspace->onOpen("/apps/suite.desktop", launcher);
    DependencyOverride<TaskWaitKey> starting([&](double seconds) {
        pauses.push_back(seconds);
        if (pauses.size() == 2) workspace->addRunning(program);
    });
    const auto started = TargetContext("org.example.suite", "Suite").activateApp();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->application, program);
    EXPECT_TRUE(started->startedIt);
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_EQ(program->activationCount(), 1);

    // Running, it is found as that process, and nothing is started again.
    pauses.clear();
    const auto found = TargetContext("org.example.suite", "Suite").activateApp();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->application, program);
    EXPECT_FALSE(found->startedIt);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(workspace->openedLocations().size(), 1u);
    // runningApplication picks the process that showed the window, not the launcher opened earlier
    // under the same id.
    EXPECT_EQ(TargetContext("org.example.suite", "Suite").runningApplication(), program);
}

// A program an action aims at nearly always shows a window: the windows
// tell it, as the action's parameter is read and as the program is brought
// forward, without a look at every process of the user (thousands on a
// busy desktop). One whose processes show none takes that look.
TEST_F(TargetContextWorkspace, AProgramThatShowsAWindowIsFoundWithoutALookAtEveryProcess) {
    auto launcher = app("org.example.editor", "Editor", false);
    auto editor = app("org.example.editor", "Editor");
    workspace->addRunning(launcher);
    workspace->addRunning(editor);

    // The query resolves the id from the windowed editor, and activation returns that editor
    // without a full process scan, so looksAtEveryProcess stays zero even though the launcher also
    // runs.
    const auto named = TargetContextQuery().entitiesFor({"org.example.editor"});
    ASSERT_EQ(named, std::vector{TargetContext("org.example.editor", "Editor")});
    const auto activated = named.front().activateApp();
    ASSERT_TRUE(activated);
    EXPECT_EQ(activated->application, editor);
    EXPECT_FALSE(activated->startedIt);
    EXPECT_EQ(workspace->looksAtEveryProcess(), 0);

    // With the windowed editor gone, the launcher is found by exactly one look at every process.
    editor->terminate();
    const auto windowless = TargetContext("org.example.editor", "Editor").activateApp();
    ASSERT_TRUE(windowless);
    EXPECT_EQ(windowless->application, launcher);
    EXPECT_EQ(workspace->looksAtEveryProcess(), 1);
}

// An entry left behind by a program removed since is no installed
// program: the error names the entry and the command that is missing.
TEST_F(TargetContextWorkspace, AnEntryWhoseCommandIsMissingNamesIt) {
    // The entry's path, name and command are recorded but the command does not exist; activation
    // fails before opening or waiting, and the message names the entry and its missing command.
    workspace->installWithoutCommand("org.example.gone", {"/apps/gone.desktop", "Gone", "gone-editor"});
    const auto activated = TargetContext("org.example.gone", "Gone").activateApp();
    ASSERT_FALSE(activated);
    EXPECT_EQ(activated.error().kind, ActivationError::Kind::couldNotStart);
    EXPECT_EQ(activated.error().message,
              "Gone (org.example.gone) couldn't be started: its desktop entry /apps/gone.desktop runs gone-editor, which is "
              "not installed");
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(TargetContextWorkspace, ActivatingTheFocussedContextBringsTheFrontmostProgramForward) {
    auto front = app("Com.Brave.Browser", "Brave Browser");
    workspace->setFrontmost(front);
    // The frontmost program also runs with a mixed-case identifier; the pseudo-context activates
    // it once without opening an entry or waiting.
    workspace->addRunning(front);

    const auto activated = TargetContext::focussed().activateApp();
    ASSERT_TRUE(activated);
    EXPECT_EQ(activated->application, front);
    EXPECT_EQ(front->activationCount(), 1);
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_TRUE(pauses.empty());
}
