/*
 * Tests of the Select Menu Item action, run against the in-memory Example program that
 * MenuActionTest builds. Each test passes parameters through run(), which turns the outcome into
 * one line, and then checks side effects: which fake menu items got a press (pressed()), how often
 * a program was activated, and which pauses the environment recorded in env.pauses. Fixture state
 * carries over between runs in the same test. pressed() and env.pauses keep growing, so the table
 * test subtracts what earlier cases left behind.
 */
#include "support/MenuActionTest.h"

#include "ScriptHost/ScriptHost.h"

#include <algorithm>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

// The action's type name as run() hands it to the environment. The reference test also runs the
// Get Menu Item Reference action by its own name.
constexpr const char* action = "QxNv_Release_SelectMenuItem";
// Expected failure lines, in run()'s "<type>.<code>: <message>" form.
const std::string notFound = "AllyError.menuItemNotFound: The requested menu item couldn't be found";
const std::string notActivated = "AllyError.appCouldNotBeActivated: The app couldn't be activated or launched";

// An empty fixture subclass, so the tests below are grouped under the SelectMenuItem name.
class SelectMenuItem : public MenuActionTest {};

// The cases run in order inside one fixture, so presses and pauses from earlier cases are still
// present. In the second case, "cop" with beginsWith and case-insensitive matching finds "Copy".
// Its postActionDelay is given as the text "1.5" and is expected to be recorded as the number 1.5.
// In the path case, "Edit>Paste" is written without spaces but comes back as "Edit > Paste".
TEST_F(SelectMenuItem, PressesTheItemFoundEachWayThenPauses) {
    struct Case {
        json parameters;
        std::string expected;
        std::vector<std::string> pressed;
        std::vector<double> pauses;
    };
    const std::vector<Case> cases{
        {{{"title", "New"}}, "item: File > New", {"File > New"}, {}},
        {{{"title", "cop"}, {"titleFilterSelection", "beginsWith"}, {"isFilterCaseInsensitive", true},
          {"postActionDelay", "1.5"}},
         "item: Edit > Copy",
         {"Edit > Copy"},
         {1.5}},
        // Pressed whether or not it is enabled.
        {{{"title", "Disabled Item"}, {"postActionDelay", "4.0"}}, "item: File > Disabled Item", {"File > Disabled Item"}, {4.0}},
        {{{"selectionOption", "path"}, {"path", "Edit>Paste"}}, "item: Edit > Paste", {"Edit > Paste"}, {}},
        {{{"selectionOption", "segmentedPath"}, {"mainMenuItem", "File"}, {"pathSegment1", "Recent"},
          {"pathSegment2", "Alpha"}},
         "item: File > Recent > Alpha",
         {"File > Recent > Alpha"},
         {}},
        // A failed lookup presses nothing and does not pause.
        {{{"title", "Nowhere"}, {"postActionDelay", "2.0"}}, notFound, {}, {}},
        {{{"selectionOption", "segmentedPath"}, {"postActionDelay", "2.0"}}, notFound, {}, {}},
    };
    for (const auto& c : cases) {
        // On failure, prints the case's parameters so the failing row can be identified.
        SCOPED_TRACE(c.parameters.dump());
        // Every press since the fixture was built, not only this case's presses.
        const auto before = pressed();
        // The pause count before the run, used to cut out only this run's pauses afterwards.
        const auto pausesBefore = env.pauses.size();
        EXPECT_EQ(run(action, withTarget(example, c.parameters)), c.expected);
        auto now = pressed();
        // Removes one occurrence for each earlier press. What is left is only this run's presses,
        // even when the same path was pressed before. For example, before = {"File > New"} and now
        // = {"Edit > Copy", "File > New"} leaves {"Edit > Copy"}.
        for (const auto& path : before) now.erase(std::ranges::find(now, path));
        EXPECT_EQ(now, c.pressed);
        // Copies env.pauses from the earlier count to the end. The cast turns the size into a
        // signed offset for iterator arithmetic.
        EXPECT_EQ(std::vector<double>(env.pauses.begin() + static_cast<long>(pausesBefore), env.pauses.end()), c.pauses);
    }
}

// A title of only spaces counts as missing. With selectionOption "reference", only menuItem is
// asked for, even when a title is given.
TEST_F(SelectMenuItem, AMissingValueStopsBeforeAnythingIsActivated) {
    for (const auto& [parameters, expected] : std::vector<std::pair<json, std::string>>{
             {json::object(), "needs: title"},
             {{{"title", "  "}}, "needs: title"},
             {{{"selectionOption", "path"}, {"path", ""}}, "needs: path"},
             {{{"selectionOption", "reference"}, {"title", "New"}}, "needs: menuItem"},
         }) {
        EXPECT_EQ(run(action, withTarget(example, parameters)), expected) << parameters.dump();
    }
    // Counted once after all four runs, so not one of them activated Example.
    EXPECT_EQ(activations(), 0);
}

TEST_F(SelectMenuItem, ByReferenceFindsTheItemAgainInItsOwnApplication) {
    // Gets a stored reference to Alpha from the companion action. The reference's JSON is then
    // used as the menuItem parameter.
    ASSERT_EQ(run("QxNv_Release_GetMenuItemReference", withTarget(example, {{"title", "Alpha"}})),
              "item: File > Recent > Alpha");
    const json reference = lastValue();

    // The target is activated but plays no part in the lookup.
    auto other = std::make_shared<FakeRunningApplication>("org.example.other", "Other");
    // Its own process identifier, different from the fixture's 4242. The other program therefore
    // does not share Example's accessibility tree.
    other->setProcessIdentifier(5151);
    workspace->install("org.example.other", "/usr/share/applications/org.example.other.desktop", "Other");
    workspace->addRunning(other);
    const TargetContext otherTarget{"org.example.other", "Other"};
    EXPECT_EQ(run(action, withTarget(otherTarget, {{"selectionOption", "reference"}, {"menuItem", reference}})),
              "item: File > Recent > Alpha");
    EXPECT_EQ(pressed(), std::vector<std::string>{"File > Recent > Alpha"});
    // The other program was activated once, yet the press landed on Example's item. This shows the
    // lookup followed the reference's own app.
    EXPECT_EQ(other->activationCount(), 1);

    // Found again by the stored titles, case-sensitively.
    item("File > Recent > Alpha")->set(kAXTitleAttribute, std::string("alpha"));
    EXPECT_EQ(run(action, withTarget(example, {{"selectionOption", "reference"}, {"menuItem", reference}})), notFound);

    // Its application has quit since.
    json gone = reference;
    // Points the reference at an id the workspace never installed, so activation fails before any
    // lookup. The press count still shows only the first press.
    gone["app"] = entityJSON(TargetContext("org.example.gone", "Gone"));
    EXPECT_EQ(run(action, withTarget(example, {{"selectionOption", "reference"}, {"menuItem", gone}})), notActivated);
    EXPECT_EQ(pressed(), std::vector<std::string>{"File > Recent > Alpha"});
}

// A reference looked up in a program that ends during the lookup: the
// program has quit, whatever the half-read menus said; one that still runs
// keeps the lookup's own answer.
TEST_F(SelectMenuItem, ByReferenceInAProgramThatEndsDuringTheLookupHasQuit) {
    ASSERT_EQ(run("QxNv_Release_GetMenuItemReference", withTarget(example, {{"title", "Alpha"}})),
              "item: File > Recent > Alpha");
    const json byReference{{"selectionOption", "reference"}, {"menuItem", lastValue()}};
    // With the menu bar gone, the lookup itself answers no menu bar.
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(run(action, withTarget(example, byReference)),
              "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");

    // Replaces the fixture's no-op wait, so the first wait the action makes ends the Example
    // process. The menu bar is still removed, yet the answer is expected to be appQuit rather than
    // appHasNoMenuBar.
    DependencyOverride<TaskWaitKey> endsAtThePause{[&](double) { running->terminate(); }};
    EXPECT_EQ(run(action, withTarget(example, byReference)),
              "AllyError.appQuit: Example quit while its menus were being looked through");
    // Neither run pressed anything.
    EXPECT_EQ(pressed(), std::vector<std::string>{});
}

TEST_F(SelectMenuItem, TheFrontmostTargetMustBeABrowser) {
    const std::string notABrowser =
        "AppleScriptRuntimeError.frontAppIsNotABrowser: The currently active app is not a supported browser";
    // One reply is queued before each run. The script host's frontmost-app detection names a text
    // editor, so the action refuses the target.
    env.host->enqueueReply(json::array({true, "", "\"org.gnome.gedit\""}));
    EXPECT_EQ(run(action, withTarget(TargetContext::focussed(), {{"title", "New"}})), notABrowser);
    // Even though the reference names its own application.
    env.host->enqueueReply(json::array({true, "", "\"org.gnome.gedit\""}));
    // The reference names Example as its app, but a focussed target is still checked against the
    // front app first.
    EXPECT_EQ(run(action, withTarget(TargetContext::focussed(),
                                     {{"selectionOption", "reference"},
                                      {"menuItem", {{"id", "x"}, {"path", "File > New"}, {"pathSegments", {"File", "New"}},
                                                    {"app", entityJSON(example)}}}})),
              notABrowser);
    // Neither refused run activated Example.
    EXPECT_EQ(activations(), 0);

    // The browser in front is activated and searched.
    auto chrome = std::make_shared<FakeRunningApplication>("com.google.chrome", "Google Chrome");
    // Given the fixture's pid, so the browser's accessibility application is Example's menu tree.
    // That is why "File > New" is found in it.
    chrome->setProcessIdentifier(pid);
    workspace->install("com.google.chrome", "/usr/share/applications/google-chrome.desktop", "Google Chrome");
    workspace->addRunning(chrome);
    env.host->enqueueReply(json::array({true, "", "\"com.google.chrome\""}));
    EXPECT_EQ(run(action, withTarget(TargetContext::focussed(), {{"title", "New"}})), "item: File > New");
    // The result's app entity names the browser that was in front, not Example.
    EXPECT_EQ(lastValue()["app"]["id"], "com.google.chrome");
    EXPECT_EQ(chrome->activationCount(), 1);
}

TEST_F(SelectMenuItem, ATargetThatCannotBeActivated) {
    // The id is not installed anywhere, and the message names that id.
    EXPECT_EQ(run(action, withTarget(TargetContext("org.example.missing", "Missing"), {{"title", "New"}})),
              "AllyError.appCouldNotBeActivated: No installed program has the id org.example.missing");
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(run(action, withTarget(example, {{"title", "New"}})),
              "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");
    // Neither failure pressed an item.
    EXPECT_TRUE(pressed().empty());
}

} // namespace
