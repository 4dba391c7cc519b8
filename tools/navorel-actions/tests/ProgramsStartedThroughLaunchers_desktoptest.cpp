// Programs whose desktop entries start them through a launcher, as office
// suites, runtimes and wrapper scripts do, so that the process showing the
// program's window runs another file than the entry names: a wrapper script
// that execs the program, and a launcher that stays its parent. Through the
// front end and the application it launches, on a desktop of the test's own
// with a window manager: running, each is found as its entry's program and
// never started again; not running, it is started once, through its
// launcher, and found; a second entry of the program finds the same process.

#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using navorel::testing::processesOfProgramFile;
using navorel::testing::processesRunning;
using navorel::testing::TextFieldProcess;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {


// How an entry starts its program.
struct Launcher {
    const char* kind;
    // "exec": a script that execs the program; "parent": one that runs it and
    // waits for it, as long as it runs.
    const char* runsIt;
    bool giveStartupWMClass;
};

void PrintTo(const Launcher& launcher, std::ostream* out) { *out << launcher.kind; }

class ProgramsStartedThroughLaunchers : public ::testing::TestWithParam<Launcher> {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
        const Launcher& launcher = GetParam();
        // The GTK menu fixture under a name of its own, which its windows'
        // WM_CLASS carries.
        program = desktop->ownCopy(NAVOREL_GTK_MENU_FIXTURE, launcher.kind);
        record = desktop->folder() / (std::string(launcher.kind) + ".record");
        script = desktop->folder() / ("launch-" + std::string(launcher.kind) + ".sh");
        const std::string run = program.string() + " --record " + record.string() + " \"$@\"";
        // A command after the program keeps the shell from execing it.
        std::ofstream(script) << "#!/bin/sh\n" << (std::string(launcher.runsIt) == "exec" ? "exec " + run + "\n" : run + "\nexit $?\n");
        fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
        // Without StartupWMClass a desktop ties the window to the entry whose
        // desktop-file id its WM_CLASS is.
        entry = launcher.giveStartupWMClass ? "org.navorel.launched" : program.filename().string();
        const std::string startupWMClass =
            launcher.giveStartupWMClass ? "StartupWMClass=" + program.filename().string() + "\n" : "";
        desktop->install(entry + ".desktop", "[Desktop Entry]\nType=Application\nName=Launched\nExec=" + script.string() +
                                                 " %U\n" + startupWMClass);
        // A second entry of the program, through a link to its launcher.
        fs::create_symlink(script, desktop->folder() / "again.sh");
        desktop->install("org.navorel.again.desktop", "[Desktop Entry]\nType=Application\nName=Again\nExec=" +
                                                          (desktop->folder() / "again.sh").string() + "\n" + startupWMClass);
    }

    // What the application started outlives it, as a person's programs do.
    void TearDown() override {
        if (!desktop) return;
        for (const int pid : processesRunning(script)) ::kill(pid, SIGKILL);
        for (const int pid : processesOfProgramFile(program)) ::kill(pid, SIGKILL);
    }

    // Aimed at `target`, the menu and key actions reach the program's only
    // copy, and neither start another nor send keys to the program in front.
    void expectFoundAs(const std::string& target, const TextFieldProcess& front) {
        SCOPED_TRACE(target);
        const auto before = processesOfProgramFile(program);
        ASSERT_EQ(before.size(), 1u);
        EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                                   {{"targetContext", target}, {"menuItemBasicsSelection", "path"}, {"path", "File > Save"}}),
                  "item: File > Save");
        EXPECT_EQ(desktop->lastValue["app"]["id"], target);
        EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", target}, {"characters", "abc"}}), "nothing");
        EXPECT_EQ(processesOfProgramFile(program), before);
        EXPECT_EQ(front.text(), "");
    }

    std::unique_ptr<FrontEndDesktop> desktop;
    fs::path program;
    fs::path record;
    fs::path script;
    std::string entry;
};

TEST_P(ProgramsStartedThroughLaunchers, NotRunningItIsStartedOnceAndFound) {
    const fs::path frontProgram = desktop->ownCopy(NAVOREL_QT_TEXT_FIELD, "front-field");
    auto front = TextFieldProcess::start(frontProgram.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(front) << "the field in front did not get the focus";
    ASSERT_TRUE(processesOfProgramFile(program).empty());

    EXPECT_EQ(desktop->outcome("QxNv_Release_SelectMenuItem",
                               {{"targetContext", entry}, {"selectionOption", "path"}, {"path", "Edit > Copy"}}),
              "item: Edit > Copy");
    EXPECT_TRUE(eventually([&] { return fileContents(record) == "Edit > Copy\n"; })) << fileContents(record);
    EXPECT_EQ(processesOfProgramFile(program).size(), 1u);
    expectFoundAs(entry, *front);
    expectFoundAs("org.navorel.again", *front);
}

TEST_P(ProgramsStartedThroughLaunchers, StartedByHandItIsFoundAndNeverStartedAgain) {
    auto byHand = desktop->launch({script.string()});
    ASSERT_TRUE(byHand);
    std::vector<int> copies;
    ASSERT_TRUE(eventually([&] { return (copies = processesOfProgramFile(program)).size() == 1; }));
    ASSERT_TRUE(desktop->waitForMenuBar(copies.front())) << "the program never showed its menus";
    const fs::path frontProgram = desktop->ownCopy(NAVOREL_QT_TEXT_FIELD, "front-field");
    auto front = TextFieldProcess::start(frontProgram.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(front) << "the field in front did not get the focus";

    expectFoundAs(entry, *front);
    expectFoundAs("org.navorel.again", *front);
    // The item is pressed in the copy that runs.
    EXPECT_EQ(desktop->outcome("QxNv_Release_SelectMenuItem",
                               {{"targetContext", entry}, {"selectionOption", "path"}, {"path", "File > Save"}}),
              "item: File > Save");
    EXPECT_TRUE(eventually([&] { return fileContents(record) == "File > Save\n"; })) << fileContents(record);
    EXPECT_EQ(processesOfProgramFile(program), copies);
}

INSTANTIATE_TEST_SUITE_P(Launchers, ProgramsStartedThroughLaunchers,
                         ::testing::Values(Launcher{"wrapped", "exec", true}, Launcher{"parented", "parent", false}),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace
