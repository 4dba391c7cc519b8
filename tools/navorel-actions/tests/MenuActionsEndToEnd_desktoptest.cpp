// The menu actions as a workflow runs them: the front end, the application it
// launches and our Qt menu fixture, on a desktop of the test's own. The
// application runs with its live accessibility and workspace.

#include "Accessibility/LiveAccessibility.h"
#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyMenuBar.h"
#include "Dependencies/DependencyValues.h"
#include "NavorelActions/ActionsTool.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ProgramRun.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace navorel;
using navorel::testing::fileContents;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each test runs in a process of its own (as CTest runs them): the process's
// connection to the accessibility bus is made once, to the first desktop.
class MenuActionsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(&why);
        if (!desktop) GTEST_SKIP() << why;
        folder = desktop->folder();
        recordFile = folder / "activated";

        // The workspace knows running programs by their file; a copy under a
        // name of this test's own keeps fixtures of other tests on the
        // machine from passing for this one.
        fixtureProgram = folder / ("menu-fixture-" + std::to_string(::getpid()));
        fs::copy_file(NAVOREL_QT_MENU_FIXTURE, fixtureProgram);
        fs::permissions(fixtureProgram, fs::perms::owner_all, fs::perm_options::add);
        // The fixture is an installed application to the workspace.
        fs::create_directories(folder / "data" / "applications");
        std::ofstream(folder / "data" / "applications" / "org.navorel.menufixture.desktop")
            << "[Desktop Entry]\nType=Application\nName=Menu Fixture\nExec=" << fixtureProgram.string()
            << " --record " << recordFile.string() << "\n";
        fs::create_directories(folder / "runtime");
        ::chmod((folder / "runtime").c_str(), 0700);
        environment_.set("XDG_DATA_HOME", (folder / "data").string());
        environment_.set("XDG_DATA_DIRS", (folder / "none").string());
        environment_.set("XDG_CONFIG_HOME", (folder / "config").string());
        environment_.set("XDG_STATE_HOME", (folder / "state").string());
        environment_.set("XDG_CACHE_HOME", (folder / "cache").string());
        environment_.set("XDG_RUNTIME_DIR", (folder / "runtime").string());
        environment_.set("NAVOREL_TEST_LAUNCH_RECORD", (folder / "launches").string());
        // The application must reach the real desktop, not the test doubles.
        environment_.set("NAVOREL_IS_RUNNING_TESTS", std::nullopt);
        // The application outlives the front end that launched it; as its
        // subreaper this test can end it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);

        fixture = ChildProcess::start({fixtureProgram.string(), "--record", recordFile.string()}, desktop->environment());
        ASSERT_TRUE(fixture);
        auto seen = std::make_shared<FakeRunningApplication>("org.navorel.menufixture", "Menu Fixture");
        seen->setProcessIdentifier(fixture->pid());
        DependencyOverride<AccessibilityKey> live(std::make_shared<LiveAccessibility>());
        ASSERT_TRUE(navorel::testing::eventually([&] { return AllyApp::make(seen)->menuBar().has_value(); })) << "the fixture never showed up";
    }

    void TearDown() override {
        std::ifstream launches(folder / "launches");
        for (pid_t pid; launches >> pid;) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    ProgramRun runTool(const std::string& action, const json& parameters) {
        return runProgram({NAVOREL_TEST_TOOL, "run", action, "--params", parameters.dump()});
    }

    // One line per outcome, as `MenuActionTest::run` writes them.
    std::string outcome(const std::string& action, json parameters) {
        if (action != "QxNv_Release_TestMenuItemForX") parameters["targetContext"] = fixtureTarget;
        const auto run = runTool(action, parameters);
        lastValue = nullptr;
        if (run.status == exitSuccess) {
            const json answer = json::parse(run.out);
            if (!answer.contains("value")) return "nothing";
            lastValue = answer["value"];
            if (lastValue.is_object()) return "item: " + lastValue["path"].get<std::string>();
            return "value: " + lastValue.dump();
        }
        if (run.status == exitActionError) {
            const json error = json::parse(run.err);
            return error["type"].get<std::string>() + "." + error["code"].get<std::string>() + ": " +
                   error["message"].get<std::string>();
        }
        return "exit " + std::to_string(run.status) + ": " + run.err;
    }

    std::string recorded() const { return fileContents(recordFile); }

    const json fixtureTarget = {{"type", "TargetContext"}, {"id", "org.navorel.menufixture"}, {"name", "Menu Fixture"}};
    std::unique_ptr<AccessibilityDesktop> desktop;
    ScopedEnvironment environment_;
    fs::path folder;
    fs::path recordFile;
    fs::path fixtureProgram;
    std::unique_ptr<ChildProcess> fixture;
    json lastValue;
};

TEST_F(MenuActionsEndToEnd, SelectMenuItemPressesTheItemInTheApplication) {
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItem", {{"selectionOption", "path"}, {"path", "File > Recent > More > Deep Item"}}),
              "item: File > Recent > More > Deep Item");
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "File > Recent > More > Deep Item\n"; })) << recorded();

    // The answered item, handed back in by reference, is pressed again.
    const json deepItem = lastValue;
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItem", {{"selectionOption", "reference"}, {"menuItem", deepItem}}),
              "item: File > Recent > More > Deep Item");
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "File > Recent > More > Deep Item\nFile > Recent > More > Deep Item\n"; }))
        << recorded();

    // And by its identifier alone, as a command line passes it.
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItem", {{"selectionOption", "reference"}, {"menuItem", deepItem["id"]}}),
              "item: File > Recent > More > Deep Item");
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "File > Recent > More > Deep Item\nFile > Recent > More > Deep Item\nFile > Recent > More > Deep Item\n"; }))
        << recorded();

    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItem", {{"title", "Nowhere"}}),
              "AllyError.menuItemNotFound: The requested menu item couldn't be found");
}

TEST_F(MenuActionsEndToEnd, GetEitherOrAndIsEnabledAgainstTheApplication) {
    const std::string notFound = "AllyError.menuItemNotFound: The requested menu item couldn't be found";
    EXPECT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"title", "Nowhere"}}), notFound);
    EXPECT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"title", "Nowhere"}, {"errorHandlingOption", "returnNothing"}}),
              "nothing");

    ASSERT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"title", "Disabled Item"}}), "item: File > Disabled Item");
    const json disabled = lastValue;
    ASSERT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"menuItemBasicsSelection", "path"}, {"path", "file > save"},
                                                            {"isFilterCaseInsensitive", true}}),
              "item: File > Save");
    const json save = lastValue;
    EXPECT_EQ(outcome("QxNv_Release_TestMenuItemForX", {{"menuItem", disabled}}), "value: false");
    EXPECT_EQ(outcome("QxNv_Release_TestMenuItemForX", {{"menuItem", save}}), "value: true");

    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItemEitherOr", {{"title1", "Disabled Item"}, {"title2", "Nowhere"}}),
              "AllyError.menuItemInactive: The requested menu item is not active or enabled");
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItemEitherOr",
                      {{"title1", "Nowhere"}, {"title2", "Nothing Either"}, {"errorHandlingOption", "returnNothing"}}),
              "nothing");
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItemEitherOr", {{"title1", "Nowhere"}, {"title2", "Nothing Either"}}), notFound);
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(outcome("QxNv_Release_SelectMenuItemEitherOr", {{"title1", "Disabled Item"}, {"title2", "Save"}}),
              "item: File > Save");
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "File > Save\n"; })) << recorded();

    // The application has quit since the item was found.
    fixture->stop();
    EXPECT_EQ(outcome("QxNv_Release_TestMenuItemForX", {{"menuItem", save}}), "value: false");
}

} // namespace
