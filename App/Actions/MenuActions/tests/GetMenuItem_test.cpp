/*
 * Tests the Get Menu Item action through the MenuActionTest fixture, which runs an action by name
 * against a fake example application. Each run is compared to a textual outcome: "item: …",
 * "nothing", "needs: …" or an error message. The cases cover each way of naming an item, input
 * checks made before activation, application failures against lookup failures, and starting a
 * program that isn't running. They also cover a program that quits while being waited for, the
 * errors for unanswerable lookups, the frontmost target and the shape of the returned entity.
 */
#include "support/MenuActionTest.h"

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

// Named, not anonymous: the module's test files are compiled together, so
// this file's names must not meet theirs.
namespace GetMenuItemTests {

constexpr const char* action = "QxNv_Release_GetMenuItemReference";
// The outcome text expected whenever a lookup finds nothing and no empty result was asked for.
const std::string notFound = "AllyError.menuItemNotFound: The requested menu item couldn't be found";

class GetMenuItem : public MenuActionTest {};

// Each case activates the target once and presses nothing, even a disabled item, and no run
// pauses.
TEST_F(GetMenuItem, FindsByEachWayOfNamingWithoutPressing) {
    struct Case {
        json parameters;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"title", "New"}}, "item: File > New"},
        // Looked up as entered; the lookup trims.
        {{{"title", "  Paste  "}}, "item: Edit > Paste"},
        {{{"title", "open..."}, {"isFilterCaseInsensitive", true}}, "item: File > Open\u2026"},
        {{{"title", "^Al"}, {"titleFilterSelection", "regex"}}, "item: File > Recent > Alpha"},
        {{{"title", "aste"}, {"titleFilterSelection", "endsWith"}}, "item: Edit > Paste"},
        // A disabled item is answered like any other.
        {{{"title", "Disabled Item"}}, "item: File > Disabled Item"},
        {{{"menuItemBasicsSelection", "path"}, {"path", "file > recent > alpha"}, {"isFilterCaseInsensitive", true}},
         "item: File > Recent > Alpha"},
        // The other ways' values are ignored.
        {{{"menuItemBasicsSelection", "path"}, {"path", "Edit > Copy"}, {"title", "New"}}, "item: Edit > Copy"},
        {{{"menuItemBasicsSelection", "segmentedPath"}, {"mainMenuItem", "File"}, {"pathSegment1", "Recent"},
          {"pathSegment3", "Alpha"}},
         "item: File > Recent > Alpha"},
        {{{"title", "Nowhere"}}, notFound},
        {{{"title", "Nowhere"}, {"errorHandlingOption", "returnNothing"}}, "nothing"},
        {{{"menuItemBasicsSelection", "segmentedPath"}}, notFound},
        {{{"menuItemBasicsSelection", "segmentedPath"}, {"errorHandlingOption", "returnNothing"}}, "nothing"},
    };
    // SCOPED_TRACE tags any failure with the parameters of the case that produced it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        EXPECT_EQ(run(action, withTarget(example, c.parameters)), c.expected);
    }
    EXPECT_EQ(pressed(), std::vector<std::string>{});
    // One activation per case, including cases whose lookup fails, since activation comes before
    // the lookup.
    EXPECT_EQ(activations(), static_cast<int>(cases.size()));
    EXPECT_TRUE(env.pauses.empty());
}

// Each case leaves out or blanks the text its mode needs. Whitespace-only text counts as missing,
// and a title does not satisfy path mode.
TEST_F(GetMenuItem, AMissingTextStopsBeforeAnythingIsActivated) {
    for (const auto& [parameters, expected] : std::vector<std::pair<json, std::string>>{
             {json::object(), "needs: title"},
             {{{"title", " \n\t"}}, "needs: title"},
             {{{"menuItemBasicsSelection", "path"}, {"title", "New"}}, "needs: path"},
             {{{"menuItemBasicsSelection", "path"}, {"path", "\n"}}, "needs: path"},
         }) {
        EXPECT_EQ(run(action, withTarget(example, parameters)), expected) << parameters.dump();
    }
    // No activation and no opened location show that the check runs before the target is touched.
    EXPECT_EQ(activations(), 0);
    EXPECT_TRUE(workspace->openedLocations().empty());
}

TEST_F(GetMenuItem, FailuresOfTheApplication) {
    const std::string noMenuBar = "AllyError.appHasNoMenuBar: The app doesn't have a menu bar";
    const std::string notActivated = "AllyError.appCouldNotBeActivated: No installed program has the id org.example.missing";
    // An id that no installed program has, so activation fails.
    const TargetContext missing{"org.example.missing", "Missing"};
    // The choice of what a failed lookup does leaves a failed activation alone.
    EXPECT_EQ(run(action, withTarget(missing, {{"title", "New"}, {"errorHandlingOption", "returnNothing"}})),
              notActivated);

    // Without a menu bar the lookup itself fails, so here, unlike a failed activation,
    // returnNothing does answer "nothing".
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(run(action, withTarget(example, {{"title", "New"}})), noMenuBar);
    EXPECT_EQ(run(action, withTarget(example, {{"title", "New"}, {"errorHandlingOption", "returnNothing"}})), "nothing");
}

// An installed program that does not run is started by every menu action
// and never said to have quit; one that ends while the action waits for its
// window has quit, and is reported so at once.
TEST_F(GetMenuItem, AProgramThatDoesNotRunIsStartedAndOneThatEndsWhileWaitedForHasQuit) {
    const std::string quit = "AllyError.appQuit: Example quit while its menus were being looked through";
    const std::vector<std::pair<std::string, json>> actions{
        {"QxNv_Release_GetMenuItemReference", {{"title", "New"}}},
        {"QxNv_Release_SelectMenuItem", {{"title", "New"}}},
        {"QxNv_Release_SelectMenuItemEitherOr", {{"title1", "New"}, {"title2", "Copy"}}},
    };
    // Set only during the second loop, so the pauses of the first loop end nothing.
    std::shared_ptr<FakeRunningApplication> waitedFor;
    int pauses = 0;
    // Replaces the task wait: each wait is counted, and if a program is being waited for it is
    // terminated during that wait.
    DependencyOverride<TaskWaitKey> endsAtThePause{[&](double) {
        ++pauses;
        if (waitedFor) waitedFor->terminate();
    }};

    // First loop: each action finds the previous program gone, launches a fresh one through its
    // desktop entry, activates it once and finds File > New.
    std::shared_ptr<FakeRunningApplication> previous = running;
    for (const auto& [name, parameters] : actions) {
        previous->terminate();
        auto started = std::make_shared<FakeRunningApplication>("org.example.app", "Example");
        started->setProcessIdentifier(pid);
        workspace->onOpen("/usr/share/applications/org.example.app.desktop", started);
        const auto opened = workspace->openedLocations().size();
        const std::string outcome = run(name, withTarget(example, parameters));
        EXPECT_TRUE(outcome.starts_with("item: File > New")) << name << ": " << outcome;
        EXPECT_EQ(workspace->openedLocations().size(), opened + 1) << name;
        EXPECT_EQ(started->activationCount(), 1) << name;
        previous = started;
    }
    // Second loop: the program is already registered but ends during the action's one wait, so
    // each action reports appQuit.
    previous->terminate();
    const auto startedBefore = workspace->openedLocations().size();
    const auto pressedBefore = pressed().size();
    for (const auto& [name, parameters] : actions) {
        waitedFor = std::make_shared<FakeRunningApplication>("org.example.app", "Example", false);
        waitedFor->setProcessIdentifier(pid);
        workspace->addRunning(waitedFor);
        pauses = 0;
        EXPECT_EQ(run(name, withTarget(example, parameters)), quit) << name << ", ending while waited for";
        EXPECT_EQ(pauses, 1) << name;
        EXPECT_EQ(waitedFor->activationCount(), 1) << name;
        waitedFor.reset();
    }
    // Neither opened locations nor presses grow in the second loop: a running program is not
    // launched again, and an ended one is not pressed.
    EXPECT_EQ(workspace->openedLocations().size(), startedBefore);
    EXPECT_EQ(pressed().size(), pressedBefore);
}

// What could not be looked up says what: the title filter as written, or the
// program by the name it was chosen by.
TEST_F(GetMenuItem, LookupsThatCouldNotBeAnsweredNameWhatDidNotAnswer) {
    // "(Ne" leaves a group unclosed, so the regex filter is rejected and quoted as written.
    EXPECT_EQ(run(action, withTarget(example, {{"title", "(Ne"}, {"titleFilterSelection", "regex"}})),
              "AllyError.titleFilterInvalid: The title filter \u201c(Ne\u201d isn't a valid regular expression");
    // From here the fake accessibility layer no longer answers for this pid, and the error names
    // the program as Example.
    accessibility->stopAnswering(pid);
    EXPECT_EQ(run(action, withTarget(example, {{"title", "New"}})),
              "AllyError.appNotResponding: Example is not responding: it didn't answer its accessibility calls in time");
}

TEST_F(GetMenuItem, TheFrontmostTargetIsWhateverApplicationIsInFront) {
    // No browser detection: the application in front is searched as it is.
    workspace->setFrontmost(running);
    // The focussed target searches the frontmost application directly, and the empty host calls
    // show no browser check was made.
    EXPECT_EQ(run(action, withTarget(TargetContext::focussed(), {{"title", "Copy"}})), "item: Edit > Copy");
    EXPECT_TRUE(env.host->calls().empty());
}

TEST_F(GetMenuItem, TheAnsweredItemTravelsAsTheEntity) {
    ASSERT_EQ(run(action, withTarget(example, {{"title", "Alpha"}})), "item: File > Recent > Alpha");
    // lastValue is the entity JSON of the last run, carrying the found path, the application id
    // and a display title.
    const json item = lastValue();
    EXPECT_EQ(item["pathSegments"], json({"File", "Recent", "Alpha"}));
    EXPECT_EQ(item["app"]["id"], "org.example.app");
    EXPECT_EQ(item["displayTitle"], "Example: File > Recent > Alpha");
}

} // namespace GetMenuItemTests
