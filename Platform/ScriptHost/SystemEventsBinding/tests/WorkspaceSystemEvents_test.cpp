/*
 * Tests WorkspaceSystemEvents through the interpreter. The fixture builds a fake workspace with an
 * editor, a browser and a headless accessory application, and registers System Events with a
 * display flag that tests can switch off. Each run wraps a script body in a main handler on a
 * fresh host. The tests cover which process is frontmost, how two instances sharing a name
 * collapse into one, that setting frontmost activates only the named application, and the
 * no-display error.
 */
#include "SystemEventsBinding/WorkspaceSystemEvents.h"

#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

class WorkspaceSystemEventsTest : public ::testing::Test {
protected:
    // Distinct identifiers are needed because processes marks the front entry by process
    // identifier.
    WorkspaceSystemEventsTest() {
        editor->setProcessIdentifier(10);
        browser->setProcessIdentifier(20);
        headless->setProcessIdentifier(30);
        headless->setActivationPolicy(ActivationPolicy::accessory);
        for (const auto& running : {editor, browser, headless}) workspace->addRunning(running);
        // The lambda captures this and reads display on each call, so a test that clears display
        // after construction still takes effect.
        auto events = std::make_shared<WorkspaceSystemEvents>(workspace, [this] { return display; });
        applications->add(systemEventsBundleIdentifier, "System Events",
                          [events] { return makeSystemEventsApplication(events); });
    }

    ScriptCompletion run(const std::string& body) {
        // Every run gets a new host and a virtual clock but shares the fixture's applications
        // registry, and with it one WorkspaceSystemEvents.
        InterpreterScriptHost host({applications, std::make_shared<VirtualScriptClock>(), {}});
        return host.runSource("on main()\n" + body + "\nend main\n", "main", {});
    }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeRunningApplication> editor = std::make_shared<FakeRunningApplication>("org.gnome.gedit", "Text Editor");
    std::shared_ptr<FakeRunningApplication> browser =
        std::make_shared<FakeRunningApplication>("org.chromium.chromium", "Chromium");
    std::shared_ptr<FakeRunningApplication> headless =
        std::make_shared<FakeRunningApplication>("com.google.chrome", "Google Chrome");
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    bool display = true;
};

const std::string frontBundle = R"(tell application "System Events"
    set frontProcess to first application process whose frontmost is true
    return bundle identifier of frontProcess
end tell)";

TEST_F(WorkspaceSystemEventsTest, TheFrontmostProcessOwnsTheActiveWindow) {
    // Each pass brings a different application forward and expects its bundle identifier, so the
    // answer follows the workspace rather than list order.
    for (const auto& [front, expected] : std::vector<std::pair<std::shared_ptr<RunningApplication>, std::string>>{
             {browser, "org.chromium.chromium"}, {editor, "org.gnome.gedit"}}) {
        workspace->setFrontmost(front);
        const auto completion = run(frontBundle);
        ASSERT_FALSE(completion.error) << *completion.error;
        EXPECT_EQ(completion.reply, nlohmann::json(expected));
    }
    const auto names = run("tell application \"System Events\" to return name of every application process");
    ASSERT_FALSE(names.error) << *names.error;
    // A headless browser never comes forward, so it is no process here.
    EXPECT_EQ(names.reply, nlohmann::json::array({"Text Editor", "Chromium"}));
}

TEST_F(WorkspaceSystemEventsTest, OfTwoInstancesOfOneApplicationTheOneInFrontIsItsProcess) {
    // Same name and bundle identifier as browser but a new identifier, 40, so two running entries
    // are named Chromium.
    auto second = std::make_shared<FakeRunningApplication>("org.chromium.chromium", "Chromium");
    second->setProcessIdentifier(40);
    workspace->addRunning(second);
    workspace->setFrontmost(second);
    const auto completion = run(frontBundle);
    ASSERT_FALSE(completion.error) << *completion.error;
    EXPECT_EQ(completion.reply, nlohmann::json("org.chromium.chromium"));
    const auto names = run("tell application \"System Events\" to return name of every application process");
    // Still two names: the front instance replaces the first Chromium entry instead of adding one.
    EXPECT_EQ(names.reply, nlohmann::json::array({"Text Editor", "Chromium"}));
}

TEST_F(WorkspaceSystemEventsTest, ActivatingAProcessBringsItsApplicationForward) {
    const auto completion = run("tell application \"System Events\" to set frontmost of process \"Chromium\" to true");
    ASSERT_FALSE(completion.error) << *completion.error;
    EXPECT_EQ(browser->activationCount(), 1);
    EXPECT_EQ(editor->activationCount(), 0);
}

TEST_F(WorkspaceSystemEventsTest, WithoutADisplayTheErrorSaysSo) {
    // Read at run time through the fixture's lambda, so the lookup fails before any process is
    // listed.
    display = false;
    const auto completion = run(frontBundle);
    ASSERT_TRUE(completion.error);
    EXPECT_NE(completion.error->find("There is no display"), std::string::npos) << *completion.error;
}

} // namespace
