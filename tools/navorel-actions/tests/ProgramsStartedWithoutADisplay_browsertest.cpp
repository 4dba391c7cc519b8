// What the application starts where there is no display, through the front
// end: no program, whose window nobody could see, and a browser (headless)
// in the user's own environment, without what the application set for
// itself to run there.

#include "BrowserTesting/TestBrowser.h"
#include "support/ActionsSession.h"
#include "support/FrontEndDesktop.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace navorel;
using navorel::testing::ActionsSession;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::processesRunning;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The "NAME=value" entries of a process's environment as it was started.
std::vector<std::string> startingEnvironmentOf(int pid) {
    std::vector<std::string> entries;
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(file, entry, '\0');) entries.push_back(entry);
    return entries;
}

// Every action that starts the program it names is refused at once, saying
// why, and starts nothing: the program would run unseen, and a Qt program
// would run offscreen as the application does. A supported browser, named
// by its entry's id, is no exception: it would run headless, without a
// window or a menu bar.
TEST(ProgramsStartedWithoutADisplay, AreRefusedAtOnceSayingWhy) {
    ActionsSession session;
    const fs::path ran = session.root() / "ran";
    const fs::path program = session.root() / "recorder";
    std::ofstream(program) << "#!/bin/sh\ntouch " << ran.string() << "\nexec sleep 60\n";
    fs::permissions(program, fs::perms::owner_all);
    const fs::path entries = session.root() / "data" / "applications";
    fs::create_directories(entries);
    std::ofstream(entries / "org.navorel.recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << program.string() << " %U\n";
    // Chromium's entry, whatever the machine has installed.
    std::ofstream(entries / "chromium.desktop")
        << "[Desktop Entry]\nType=Application\nName=Chromium\nExec=" << program.string() << " %U\n";
    // The application runs before the first action is timed.
    ASSERT_EQ(session.runProgram({NAVOREL_ACTIONS, "list"}).status, 0);

    const std::string notStarted = "Recorder (org.navorel.recorder) couldn't be started: there is no display to show its window on";
    const std::string noKeys =
        "Recorder (org.navorel.recorder) couldn't be activated: there is no display to send keys to, so no key was sent";
    const std::string browserNotStarted =
        "Chromium (org.chromium.chromium) couldn't be started: there is no display to show its window on";
    struct Case {
        std::string action;
        json parameters;
        std::string message;
    };
    const std::vector<Case> cases{
        {"QxNv_Release_GetMenuItemReference", {{"title", "Save"}, {"targetContext", "org.navorel.recorder"}}, notStarted},
        {"QxNv_Release_SelectMenuItem", {{"title", "Save"}, {"targetContext", "org.navorel.recorder"}}, notStarted},
        {"QxNv_Release_SimulateTyping", {{"characters", "abc"}, {"targetContext", "org.navorel.recorder"}}, noKeys},
        {"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}, {"targetContext", "org.navorel.recorder"}}, noKeys},
        {"QxNv_Release_GetMenuItemReference", {{"title", "Save"}, {"targetContext", "chromium"}}, browserNotStarted},
        {"QxNv_Release_SelectMenuItem", {{"title", "Save"}, {"targetContext", "chromium"}}, browserNotStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action + " " + c.parameters.dump());
        const auto started = std::chrono::steady_clock::now();
        const auto run = session.run(c.action, c.parameters);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.errorMessage(), c.message);
        EXPECT_LT(seconds, 3) << "it waited for a window that could not show";
    }
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_TRUE(processesRunning(program).empty());
    EXPECT_TRUE(processesRunning(session.ownProfile("org.chromium.chromium")).empty()) << "a browser was started";
}

// The browser gets the user's environment, with none of the application's
// own settings: without a display the application runs Qt offscreen, which
// is its own affair.
TEST(ProgramsStartedWithoutADisplay, ABrowserGetsTheUsersEnvironment) {
    if (!TestBrowser::chromiumExecutable()) FAIL() << "Chromium is not installed (scripts/setup installs it)";
    ActionsSession session;
    session.unsetVariable("QT_QPA_PLATFORM");
    session.setVariable("NAVOREL_USERS_OWN", "kept");
    const auto listed = session.run("QxNv_Release_GetListOfTabs", {{"targetContext", "org.chromium.chromium"}});
    ASSERT_EQ(listed.status, 0) << listed.err;

    const fs::path profile = session.ownProfile("org.chromium.chromium");
    std::vector<int> browsers;
    ASSERT_TRUE(eventually([&] {
        browsers.clear();
        for (const int pid : processesRunning(profile)) {
            if (fileContents("/proc/" + std::to_string(pid) + "/cmdline").find("--type=") == std::string::npos)
                browsers.push_back(pid);
        }
        return browsers.size() == 1;
    })) << browsers.size() << " browsers in the application's own profile";
    const auto environment = startingEnvironmentOf(browsers.front());
    EXPECT_NE(std::ranges::find(environment, "NAVOREL_USERS_OWN=kept"), environment.end());
    for (const auto& entry : environment) {
        EXPECT_FALSE(entry.starts_with("QT_QPA_PLATFORM=")) << entry;
        EXPECT_FALSE(entry.starts_with("NAVOREL_READY_FD=")) << entry;
    }
}

} // namespace
