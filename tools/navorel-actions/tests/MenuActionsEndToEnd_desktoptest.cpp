// The menu actions as a workflow runs them: the front end, the application it
// launches and our menu fixtures (Qt and GTK, the same menus), on a desktop
// of the test's own. The application runs with its live accessibility and
// workspace.

#include "TestSupport/FileContents.h"
#include "support/FrontEndDesktop.h"

#include "NavorelActions/ActionsTool.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <future>
#include <iostream>
#include <vector>

using namespace navorel;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Each test runs in a process of its own (as CTest runs them): the process's
// connection to the accessibility bus is made once, to the first desktop.
class MenuActionsEndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, false, &why);
        if (!desktop) FAIL() << why;
        recordFile = desktop->folder() / "activated";
        const fs::path program =
            desktop->ownCopy(GetParam() == "gtk" ? NAVOREL_GTK_MENU_FIXTURE : NAVOREL_QT_MENU_FIXTURE, "menu-fixture");
        desktop->install("org.navorel.menufixture.desktop",
                         "[Desktop Entry]\nType=Application\nName=Menu Fixture\nExec=" + program.string() +
                             " --record " + recordFile.string() + "\n");
        std::vector<std::string> arguments{program.string(), "--record", recordFile.string()};
        for (const auto& option : fixtureOptions()) arguments.push_back(option);
        fixture = desktop->launchFixture(arguments);
        ASSERT_TRUE(fixture);
        ASSERT_TRUE(desktop->waitForMenuBar(fixture->pid())) << "the fixture never showed up";
    }

    virtual std::vector<std::string> fixtureOptions() const { return {}; }

    std::string outcome(const std::string& action, json parameters) {
        if (action != "QxNv_Release_TestMenuItemForX") parameters["targetContext"] = fixtureTarget;
        const std::string line = desktop->outcome(action, parameters);
        lastValue = desktop->lastValue;
        return line;
    }

    std::string recorded() const { return fileContents(recordFile); }

    const json fixtureTarget = {{"type", "TargetContext"}, {"id", "org.navorel.menufixture"}, {"name", "Menu Fixture"}};
    std::unique_ptr<FrontEndDesktop> desktop;
    fs::path recordFile;
    std::unique_ptr<ChildProcess> fixture;
    json lastValue;
};

// The application's main loop must not read the replies meant for its
// lookups (GTK programs answer on a connection of their own): a lookup
// gives the same item every time.
TEST_P(MenuActionsEndToEnd, TheSamePathIsFoundEveryTime) {
    constexpr int runs = 10;
    for (int run = 0; run < runs; ++run) {
        EXPECT_EQ(outcome("QxNv_Release_GetMenuItemReference",
                          {{"menuItemBasicsSelection", "path"}, {"path", "File > Recent > More > Deep Item"}}),
                  "item: File > Recent > More > Deep Item")
            << "run " << run;
    }
}

TEST_P(MenuActionsEndToEnd, SelectMenuItemPressesTheItemInTheApplication) {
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

TEST_P(MenuActionsEndToEnd, GetEitherOrAndIsEnabledAgainstTheApplication) {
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

INSTANTIATE_TEST_SUITE_P(Toolkits, MenuActionsEndToEnd, ::testing::Values("qt", "gtk"));

// Lookups that cannot be answered: a title filter that would take days, and
// a program that does not answer. The fixture has an item titled with a long
// run of A's.
class UnansweredMenuLookups : public MenuActionsEndToEnd {
protected:
    std::vector<std::string> fixtureOptions() const override { return {"--long-title", "40"}; }
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST_P(UnansweredMenuLookups, ACatastrophicTitleFilterFailsWithinItsLimitWhileOtherActionsAnswer) {
    const std::string filter = "^(A+)+B";
    const json parameters = {{"title", filter}, {"titleFilterSelection", "regex"}, {"targetContext", fixtureTarget}};
    // Several at once, as a workflow run in parallel would.
    std::vector<std::future<std::pair<ProgramRun, double>>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::async(std::launch::async, [&] {
            const auto started = Clock::now();
            auto ran = desktop->run("QxNv_Release_GetMenuItemReference", parameters);
            return std::pair{std::move(ran), secondsSince(started)};
        }));
    }
    const auto started = Clock::now();
    EXPECT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"menuItemBasicsSelection", "path"}, {"path", "File > Save"}}),
              "item: File > Save");
    std::cout << "another lookup answered in " << secondsSince(started) << " s\n";

    for (auto& run : slow) {
        const auto [ran, took] = run.get();
        ASSERT_EQ(ran.status, exitActionError) << ran.err;
        const json error = json::parse(ran.err);
        EXPECT_EQ(error["code"], "titleFilterTimedOut");
        EXPECT_EQ(error["message"], "The title filter \u201c" + filter + "\u201d took too long to match a menu title");
        // The engine's limit is a fraction of a second of matching; room for a busy machine.
        EXPECT_LT(took, 30) << "the filter held its action too long";
        std::cout << "the catastrophic filter failed after " << took << " s\n";
    }

    // A filter that does not compile is an error too, not "not found".
    EXPECT_EQ(outcome("QxNv_Release_GetMenuItemReference", {{"title", "(A+"}, {"titleFilterSelection", "regex"}}),
              "AllyError.titleFilterInvalid: The title filter \u201c(A+\u201d isn't a valid regular expression");
}

TEST_P(UnansweredMenuLookups, AStoppedProgramIsNotRespondingNotWithoutAMenuBar) {
    ASSERT_EQ(::kill(fixture->pid(), SIGSTOP), 0);
    const auto started = Clock::now();
    const std::string stopped =
        outcome("QxNv_Release_GetMenuItemReference", {{"menuItemBasicsSelection", "path"}, {"path", "File > Save"}});
    const double took = secondsSince(started);
    ::kill(fixture->pid(), SIGCONT);
    EXPECT_EQ(stopped, "AllyError.appNotResponding: Menu Fixture is not responding: it didn't answer its accessibility "
                       "calls in time");
    std::cout << "the stopped program was reported after " << took << " s\n";

    // Going on, it answers again.
    EXPECT_TRUE(navorel::testing::eventually([&] {
        return outcome("QxNv_Release_GetMenuItemReference",
                       {{"menuItemBasicsSelection", "path"}, {"path", "File > Save"}}) == "item: File > Save";
    }));
}

INSTANTIATE_TEST_SUITE_P(Toolkits, UnansweredMenuLookups, ::testing::Values("qt", "gtk"));

// Programs that start and end while the application runs, as a workflow
// starts a program and goes on to its menus.
class ProgramsComingAndGoing : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, false, &why);
        if (!desktop) FAIL() << why;
    }

    // Once the process runs the program itself, not the test that forked it.
    static bool runs(int pid, const fs::path& program) {
        std::error_code error;
        return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) == program;
    }

    std::unique_ptr<FrontEndDesktop> desktop;
};

class ProgramsStartedWhileTheApplicationRuns : public ProgramsComingAndGoing,
                                               public ::testing::WithParamInterface<std::string> {};

// Installed and started after the application last looked at the installed
// programs, started without the fixed arguments its entry gives, and asked
// for before it has shown its window or joined the accessibility bus.
TEST_P(ProgramsStartedWhileTheApplicationRuns, AreFoundAtTheirFirstMenuAction) {
    const json lookup = {{"targetContext", "org.navorel.latecomer"}, {"menuItemBasicsSelection", "path"}, {"path", "File > Save"}};
    const auto before = desktop->run("QxNv_Release_GetMenuItemReference", lookup);
    ASSERT_EQ(before.status, 2) << before.err;

    const fs::path program =
        desktop->ownCopy(GetParam() == "gtk" ? NAVOREL_GTK_MENU_FIXTURE : NAVOREL_QT_MENU_FIXTURE, "latecomer");
    desktop->install("org.navorel.latecomer.desktop",
                     "[Desktop Entry]\nType=Application\nName=Latecomer\nExec=" + program.string() + " --record " +
                         (desktop->folder() / "recorded").string() + " %U\n");
    auto started = desktop->launchFixture({program.string()});
    ASSERT_TRUE(started);
    ASSERT_TRUE(navorel::testing::eventually([&] { return runs(started->pid(), program); }));
    const auto startedAt = Clock::now();
    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference", lookup), "item: File > Save");
    EXPECT_EQ(desktop->lastValue["app"]["id"], "org.navorel.latecomer");
    std::cout << "found " << secondsSince(startedAt) << " s after its start\n";
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ProgramsStartedWhileTheApplicationRuns, ::testing::Values("qt", "gtk"));

// A program that runs before the action and ends as the action brings it
// forward (it quits when its window gets the input focus) has quit.
TEST_F(ProgramsComingAndGoing, AProgramThatEndsAsItIsBroughtForwardIsReportedAsQuit) {
    const fs::path script = desktop->folder() / "quitter.py";
    std::ofstream(script) << "import os, gi\n"
                             "gi.require_version('Gtk', '3.0')\n"
                             "from gi.repository import Gtk\n"
                             "window = Gtk.Window(title='Quitter')\n"
                             "bar = Gtk.MenuBar()\n"
                             "file = Gtk.MenuItem(label='File')\n"
                             "menu = Gtk.Menu()\n"
                             "menu.append(Gtk.MenuItem(label='Save'))\n"
                             "file.set_submenu(menu)\n"
                             "bar.append(file)\n"
                             "window.add(bar)\n"
                             "window.connect('focus-in-event', lambda *args: os._exit(0))\n"
                             "window.show_all()\n"
                             "Gtk.main()\n";
    desktop->install("org.navorel.quitter.desktop",
                     "[Desktop Entry]\nType=Application\nName=Quitter\nExec=/usr/bin/python3 " + script.string() + "\n");
    const json lookup = {{"targetContext", "org.navorel.quitter"}, {"title", "Save"}};
    // The application that this first action starts is ready for the next.
    const auto absent = desktop->run("QxNv_Release_GetMenuItemReference", {{"targetContext", "org.navorel.nobody"}, {"title", "Save"}});
    ASSERT_EQ(absent.status, 2) << absent.err;
    auto running = desktop->launch({"/usr/bin/python3", script.string()});
    ASSERT_TRUE(running);
    if (!desktop->waitForMenuBar(running->pid())) FAIL() << "python3-gi with GTK 3 did not start (scripts/setup installs it)";

    const auto started = Clock::now();
    const std::string outcome = desktop->outcome("QxNv_Release_GetMenuItemReference", lookup);
    const double took = secondsSince(started);
    EXPECT_EQ(outcome, "AllyError.appQuit: Quitter quit while its menus were being looked through");
    EXPECT_FALSE(running->isRunning());
    // Waiting for a program that has ended took the whole wait for a launch (5 s).
    EXPECT_LT(took, 4.0);
    std::cout << "reported " << took << " s after the action started\n";
}

} // namespace
