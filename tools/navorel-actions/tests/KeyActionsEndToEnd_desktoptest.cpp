// The key actions as a workflow runs them: through the front end, which
// launches the application hidden, into a Qt text field on an X server of
// the test's own. The application finds the field among the running
// programs with its live workspace.

#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentValue.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace navorel;
using navorel::testing::fileContents;
using navorel::testing::TextFieldProcess;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class KeyActionsThroughTheFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = XvfbServer::start();
        if (!started) FAIL() << started.error();
        server.emplace(std::move(*started));
        char pattern[] = "/tmp/navorel-keyactions-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directory(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all);
        environment.set("XDG_RUNTIME_DIR", (folder / "run").string());
        environment.set("XDG_CONFIG_HOME", (folder / "config").string());
        environment.set("XDG_STATE_HOME", (folder / "state").string());
        // The workspace is the live one, so that the field is a running
        // program; it knows running programs by their file, and a copy
        // under a name of this test's own keeps other tests' fields from
        // passing for this one.
        environment.set("NAVOREL_IS_RUNNING_TESTS", std::nullopt);
        fieldProgram = folder / ("text-field-" + std::to_string(::getpid()));
        fs::copy_file(NAVOREL_QT_TEXT_FIELD, fieldProgram);
        fs::permissions(fieldProgram, fs::perms::owner_all, fs::perm_options::add);
        fs::create_directories(folder / "data" / "applications");
        std::ofstream(folder / "data" / "applications" / "org.navorel.textfield.desktop")
            << "[Desktop Entry]\nType=Application\nName=Text Field\nExec=" << fieldProgram.string() << "\n";
        // A browser that records being started, should anything start it.
        // (Vivaldi: Chromium may run for other tests on this machine, and
        // the workspace sees every program of the user.)
        fs::create_directories(folder / "bin");
        std::ofstream(folder / "bin" / "vivaldi") << "#!/bin/sh\necho started >> \"$0.started\"\n";
        fs::permissions(folder / "bin" / "vivaldi", fs::perms::owner_all);
        std::ofstream(folder / "data" / "applications" / "vivaldi-stable.desktop")
            << "[Desktop Entry]\nType=Application\nName=Vivaldi\nExec=" << (folder / "bin" / "vivaldi").string() << "\n";
        environment.set("XDG_DATA_HOME", (folder / "data").string());
        environment.set("XDG_DATA_DIRS", (folder / "none").string());
        environment.set("XDG_CACHE_HOME", (folder / "cache").string());
        environment.set("NAVOREL_BROWSERS", "own");
        environment.set("NAVOREL_TEST_SHUTDOWN_DELAY", "60");
        environment.set("NAVOREL_TEST_LAUNCH_RECORD", (folder / "launches").string());
        environment.set("NAVOREL_TEST_KEYBOARD_DISPLAY", server->display());
        // The application needs no display of its own, and no session bus.
        environment.set("DISPLAY", std::nullopt);
        environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/navorel-test-bus");
        // The hidden application outlives the front end that launched it; as
        // its subreaper this test ends it.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        if (auto started = TextFieldProcess::start(fieldProgram.string(), server->display(), folder)) field.emplace(std::move(*started));
        ASSERT_TRUE(field) << "the text field did not get the focus";
    }

    void TearDown() override {
        field.reset();
        std::ifstream launches(folder / "launches");
        for (pid_t pid = 0; launches >> pid;) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // Runs the front end with standard input that is no terminal.
    ToolRun tool(std::vector<std::string> arguments) {
        const auto out = folder / ("out" + std::to_string(runs));
        const auto err = folder / ("err" + std::to_string(runs++));
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(NAVOREL_TEST_TOOL)};
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(NAVOREL_TEST_TOOL, argv.data());
            ::_exit(127);
        }
        ToolRun run;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.out = fileContents(out);
        run.err = fileContents(err);
        return run;
    }

    static std::vector<std::string> typing(const std::string& text, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments{"run", "QxNv_Release_SimulateTyping", "--param", "targetContext=" + browser(),
                                           "--param", "characters=" + text};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    // The field, by the identifier it runs under.
    static std::string browser() { return "org.navorel.textfield"; }

    std::optional<XvfbServer> server;
    fs::path folder;
    fs::path fieldProgram;
    ScopedEnvironment environment;
    std::optional<TextFieldProcess> field;
    int runs = 0;
};

TEST_F(KeyActionsThroughTheFrontEnd, TextAndNamedKeysArrive) {
    const std::string text = "Gr\u00FC\u00DFe \U0001F600 \u65E5\u672C\n\tend";
    auto typed = tool(typing(text, {"--param", "keystrokeDelay=0.01"}));
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(field->waitForText(text, 30), text);

    ASSERT_TRUE(field->clear());
    ASSERT_EQ(tool(typing("hello world")).status, 0);
    ASSERT_EQ(field->waitForText("hello world", 30), "hello world");
    // Shift+Home selects the line, so the next character replaces it.
    const auto pressed = tool({"run", "QxNv_Release_SimulateNamedKeyPress", "--param", "targetContext=" + browser(),
                               "--param", "namedKey=115", "--param", "modifiersStatus=enabled", "--param",
                               "modShift=true"});
    ASSERT_EQ(pressed.status, 0) << pressed.err;
    ASSERT_EQ(tool(typing("X")).status, 0);
    EXPECT_EQ(field->waitForText("X", 30), "X");
}

TEST_F(KeyActionsThroughTheFrontEnd, ABrowserThatIsNotRunningGetsNoKeysAndIsNotStarted) {
    for (const auto& arguments :
         {std::vector<std::string>{"run", "QxNv_Release_SimulateTyping", "--param", "targetContext=com.vivaldi.vivaldi",
                                   "--param", "characters=hello"},
          std::vector<std::string>{"run", "QxNv_Release_SimulateNamedKeyPress", "--param",
                                   "targetContext=com.vivaldi.vivaldi", "--param", "namedKey=36"}}) {
        SCOPED_TRACE(arguments[1]);
        const auto run = tool(arguments);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(json::parse(run.err)["code"], "appCouldNotBeActivated") << run.err;
        EXPECT_FALSE(fs::exists(folder / "bin" / "vivaldi.started"));
    }
    // Nothing arrived: a key typed now is all the field holds.
    ASSERT_EQ(tool(typing("!")).status, 0);
    EXPECT_EQ(field->waitForText("!", 30), "!");
}

// An application with no display to post keys to says so instead of
// answering success for keys nobody got.
TEST_F(KeyActionsThroughTheFrontEnd, KeysWithoutADisplayFail) {
    environment.set("NAVOREL_TEST_KEYBOARD_DISPLAY", std::nullopt);
    for (const auto& arguments :
         {typing("hello"), std::vector<std::string>{"run", "QxNv_Release_SimulateNamedKeyPress", "--param",
                                                    "targetContext=" + browser(), "--param", "namedKey=36"}}) {
        SCOPED_TRACE(arguments[1]);
        const auto run = tool(arguments);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_EQ(json::parse(run.err)["code"], "appCouldNotBeActivated") << run.err;
    }
}

TEST_F(KeyActionsThroughTheFrontEnd, LongRunsOfShortcutsNeedConfirmation) {
    const std::vector<std::string> shift{"--param", "modifiersStatus=enabled", "--param", "modShift=true"};
    auto with = [&](std::vector<std::string> more) {
        auto all = shift;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        int status;
        std::string field;
    };
    const std::vector<Case> cases{
        {"six without --confirm, nobody to ask", typing("abcdef", shift), 1, ""},
        {"six with --confirm", typing("abcdef", with({"--confirm"})), 0, "ABCDEF"},
        {"five need no confirmation", typing("abcde", shift), 0, "ABCDE"},
        {"confirmation skipped", typing("abcdef", with({"--param", "isFootGunModeEnabled=true"})), 0, "ABCDEF"},
    };
    for (const auto& [name, arguments, status, expected] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(field->clear());
        const auto run = tool(arguments);
        EXPECT_EQ(run.status, status) << run.err;
        if (status != 0) {
            EXPECT_EQ(json::parse(run.err)["type"], "UserCancelledError");
            // Nothing may arrive: give a stray key the time to show.
            ASSERT_EQ(tool(typing("!")).status, 0);
            EXPECT_EQ(field->waitForText("!", 30), "!");
        } else {
            EXPECT_EQ(field->waitForText(expected, 30), expected);
        }
    }
}

} // namespace
