// An application that a front end started without a display (a scheduled
// job, a shell over ssh) and the desktop's next action: through the front
// end and the applications it launches, typing into a text field on a
// desktop of the test's own.

#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::FrontEndDesktop;
using navorel::testing::TextFieldProcess;
using nlohmann::json;

namespace {

// This process's environment as a scheduled job has it: no display and no
// session bus.
std::vector<std::string> withoutTheDesktop() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("DBUS_SESSION_BUS_ADDRESS="))
            environment.push_back(text);
    }
    return environment;
}

std::vector<pid_t> launchesIn(const std::filesystem::path& record) {
    std::vector<pid_t> launches;
    std::ifstream in(record);
    for (pid_t pid; in >> pid;) launches.push_back(pid);
    return launches;
}

// The application a job started without a display answers the desktop's
// key actions with "there is no display to send keys to" for as long as it
// runs. A front end on the desktop has it make way: the keys arrive, typed
// by an application started on that display.
TEST(ApplicationStartedWithoutADisplay, MakesWayForTheDesktopsNextAction) {
    std::string why;
    const auto desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, false, &why);
    ASSERT_TRUE(desktop) << why;
    const auto program = desktop->ownCopy(NAVOREL_QT_TEXT_FIELD, "org.navorel.jobfield");
    desktop->install("org.navorel.jobfield.desktop",
                     "[Desktop Entry]\nType=Application\nName=Job Field\nExec=" + program.string() + "\n");
    auto field = TextFieldProcess::start(program.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(field) << "the text field did not get the focus";
    const json typing = {{"targetContext", "org.navorel.jobfield"}, {"characters", "typed"}};

    const auto fromTheJob = runProgram({NAVOREL_TEST_TOOL, "run", "QxNv_Release_SimulateTyping", "--params", typing.dump()},
                                       {.environment = withoutTheDesktop()});
    EXPECT_EQ(fromTheJob.status, 1) << fromTheJob.err;
    EXPECT_NE(fromTheJob.err.find("there is no display to send keys to"), std::string::npos) << fromTheJob.err;
    const auto record = desktop->folder() / "launches";
    ASSERT_EQ(launchesIn(record).size(), 1u);
    const pid_t withoutADisplay = launchesIn(record)[0];

    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", typing), "nothing");
    EXPECT_EQ(field->waitForText("typed", 30), "typed");
    const auto launches = launchesIn(record);
    ASSERT_EQ(launches.size(), 2u);
    // It came to this process, the front end's subreaper, and has ended: it
    // let its lock go as it ended, which the front end waited for.
    int status = -1;
    EXPECT_TRUE(eventually([&] { return ::waitpid(withoutADisplay, &status, WNOHANG) == withoutADisplay; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // What the job runs next goes to the application on the display.
    const auto jobAgain = runProgram({NAVOREL_TEST_TOOL, "run", "QxNv_Release_SimulateTyping", "--params",
                                      json({{"targetContext", "org.navorel.jobfield"}, {"characters", " again"}}).dump()},
                                     {.environment = withoutTheDesktop()});
    EXPECT_EQ(jobAgain.status, 0) << jobAgain.err;
    EXPECT_EQ(field->waitForText("typed again", 30), "typed again");
    EXPECT_EQ(launchesIn(record).size(), 2u);
    // The teardown ends what the record names; the first is gone already.
    std::ofstream(record, std::ios::trunc) << launches[1] << '\n';
}

} // namespace
