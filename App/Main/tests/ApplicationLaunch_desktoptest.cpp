// The application process as a person and the front end start it, under a
// private X server: what each start shows, and how a second start ends.
#include "BrowserTesting/TestPageServer.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ProgramRun.h"
#include "TestSupport/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

// Runs a program to its end, with these variables added to the test's own;
// none when it is still running after `limit`.
std::optional<ProgramRun> runToEnd(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& added,
                                   std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::vector<std::string> variables;
    for (const auto& [name, value] : added) variables.push_back(name + "=" + value);
    auto environment = environmentWith(variables);
    // Only what is added marks a process of the test suite.
    if (!added.contains("NAVOREL_IS_RUNNING_TESTS")) {
        std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("NAVOREL_IS_RUNNING_TESTS="); });
    }
    auto finished = runProgram(arguments, {.environment = environment, .limit = limit});
    if (!finished.started || finished.timedOut) return std::nullopt;
    return finished;
}

// The process that owns the window, as its toolkit marks it.
std::optional<pid_t> windowOwner(Display* connection, Window window) {
    const Atom pidProperty = XInternAtom(connection, "_NET_WM_PID", True);
    if (pidProperty == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, window, pidProperty, 0, 1, False, XA_CARDINAL, &type, &format, &count, &left, &data) !=
            Success ||
        !data)
        return std::nullopt;
    std::optional<pid_t> owner;
    if (type == XA_CARDINAL && format == 32 && count == 1) owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return owner;
}

// Whether a window with this name is shown on the display, by the process
// `by` where it is given.
bool windowShown(const std::string& display, const std::string& name, std::optional<pid_t> by = std::nullopt) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(connection, children[i], &attributes) || attributes.map_state != IsViewable) continue;
            char* title = nullptr;
            if (XFetchName(connection, children[i], &title) && title) {
                shown = name == title && (!by || windowOwner(connection, children[i]) == by);
                XFree(title);
            }
        }
        if (children) XFree(children);
    }
    XCloseDisplay(connection);
    return shown;
}

class ApplicationLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.emplace(XvfbServer::start());
        if (!*server) FAIL() << server->error();
        std::string pattern = (fs::temp_directory_path() / "navorel-launch-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (const char* folder : {"runtime", "config", "state", "data", "home"}) fs::create_directories(root / folder);
        ::chmod((root / "runtime").c_str(), 0700);
    }
    void TearDown() override {
        applications.clear();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    // A process of the test suite unless the test watches a whole launch,
    // which then reaches no session bus of the user's.
    std::map<std::string, std::string> environment() const {
        if (wholeLaunch) {
            auto variables = commonEnvironment();
            variables["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
            variables.insert(extra.begin(), extra.end());
            return variables;
        }
        auto variables = commonEnvironment();
        variables["NAVOREL_IS_RUNNING_TESTS"] = "YES";
        return variables;
    }
    std::map<std::string, std::string> commonEnvironment() const {
        return {{"DISPLAY", display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"XDG_RUNTIME_DIR", (root / "runtime").string()},
                {"XDG_CONFIG_HOME", (root / "config").string()},
                {"XDG_STATE_HOME", (root / "state").string()},
                {"XDG_DATA_HOME", (root / "data").string()},
                {"HOME", (root / "home").string()},
                {"NAVOREL_BROWSERS", "own"},
                {"NAVOREL_TEST_LAUNCH_RECORD", (root / "launches").string()},
                {"NAVOREL_TEST_HOOK_RECORD", (root / "hooks").string()}};
    }

    // With the test's environment, where `changed` changes it.
    ChildProcess& launch(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& changed = {}) {
        std::vector<std::string> command{NAVOREL_TEST_APPLICATION};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::map<std::string, std::optional<std::string>> added;
        if (wholeLaunch) added["NAVOREL_IS_RUNNING_TESTS"] = std::nullopt;
        for (const auto& [name, value] : environment()) added[name] = value;
        for (const auto& [name, value] : changed) added[name] = value;
        applications.push_back(ChildProcess::start(command, added));
        return *applications.back();
    }

    bool serving() const { return fs::exists(root / "runtime" / "navorel" / "actions.sock"); }

    // The server is made in SetUp: a test that cannot have one fails there.
    std::optional<std::expected<XvfbServer, std::string>> server;
    const std::string& display() const { return (**server).display(); }
    fs::path root;
    std::vector<std::unique_ptr<ChildProcess>> applications;
    bool wholeLaunch = false;
    // Added to the environment of a whole launch.
    std::map<std::string, std::string> extra;
};

TEST_F(ApplicationLaunchTest, HelpAndVersionPrintAndEndAtOnceWithoutTouchingTheRuntimeFolder) {
    struct Case {
        const char* option;
        std::string printed;
    };
    const Case cases[] = {{"--help", "--launched-from-notification"}, {"--version", "Navorel "}};
    auto added = environment();
    // A runtime folder that cannot be made: a start that reached it would fail.
    added["XDG_RUNTIME_DIR"] = "/proc/navorel-nonexistent";
    added["XDG_CONFIG_HOME"] = "/proc/navorel-nonexistent";
    for (const auto& c : cases) {
        const auto finished = runToEnd({NAVOREL_APPLICATION, c.option}, added);
        ASSERT_TRUE(finished) << c.option << " did not end";
        EXPECT_EQ(finished->status, 0) << c.option;
        EXPECT_NE(finished->out.find(c.printed), std::string::npos) << finished->out;
        EXPECT_LT(finished->took, std::chrono::seconds(10)) << c.option;
    }
}

TEST_F(ApplicationLaunchTest, PersonsStartShowsTheMainWindow) {
    wholeLaunch = true;
    auto& application = launch({});
    ASSERT_TRUE(eventually([&] { return windowShown(display(), "Navorel"); }));
    EXPECT_EQ(lines(root / "hooks"), std::vector<std::string>{"showMainWindowOnHome"});
    EXPECT_TRUE(application.isRunning());
}

TEST_F(ApplicationLaunchTest, AProcessOfTheTestSuiteServesActionsButDoesNoLaunchWork) {
    auto& application = launch({});
    ASSERT_TRUE(eventually([&] { return serving(); }));
    // Started again by a person, it shows its window: once, for that start,
    // none for its own launch.
    const auto finished = runToEnd({NAVOREL_TEST_APPLICATION}, environment());
    ASSERT_TRUE(finished) << "the second start did not end";
    EXPECT_EQ(finished->status, 0);
    ASSERT_TRUE(eventually([&] { return windowShown(display(), "Navorel"); }));
    EXPECT_EQ(lines(root / "hooks"), std::vector<std::string>{"showMainWindowOnHome"});
    EXPECT_TRUE(application.isRunning());
}

TEST_F(ApplicationLaunchTest, HiddenStartShowsNothingAndLaterStartsHandOverToIt) {
    auto& first = launch({"--hidden"});
    ASSERT_TRUE(eventually([&] { return serving(); }));
    EXPECT_FALSE(windowShown(display(), "Navorel"));
    EXPECT_FALSE(fs::exists(root / "hooks"));

    // A start from a notification hands over without bringing anything up.
    const auto fromNotification =
        runToEnd({NAVOREL_TEST_APPLICATION, "--launched-from-notification"}, environment());
    ASSERT_TRUE(fromNotification) << "the start from a notification did not end";
    EXPECT_EQ(fromNotification->status, 0);

    const auto finished = runToEnd({NAVOREL_TEST_APPLICATION}, environment());

    ASSERT_TRUE(finished) << "the second start did not end";
    EXPECT_EQ(finished->status, 0);
    // The running application shows its window for the person who started it again.
    ASSERT_TRUE(eventually([&] { return windowShown(display(), "Navorel"); }));
    EXPECT_EQ(lines(root / "hooks"), std::vector<std::string>{"showMainWindowOnHome"});
    EXPECT_EQ(lines(root / "launches").size(), 3u);
    EXPECT_TRUE(first.isRunning());
}

// An application started hidden without a display (by a front end in a
// scheduled job, say) shows nothing anywhere. A start on the display, a
// person's or a hidden one, does not hand over to it: it makes way, and the
// start takes its place there, doing what it was started for.
TEST_F(ApplicationLaunchTest, AStartOnTheDisplayTakesThePlaceOfAnApplicationWithoutOne) {
    wholeLaunch = true;
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        bool showsTheMainWindow;
    };
    const Case cases[] = {{"a person's start", {}, true}, {"a hidden start", {"--hidden"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& withoutADisplay = launch(
            {"--hidden"}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}});
        ASSERT_TRUE(eventually([&] { return serving(); }, std::chrono::seconds(60)));

        auto& onTheDisplay = launch(c.arguments);
        ASSERT_TRUE(eventually([&] { return !withoutADisplay.isRunning(); }, std::chrono::seconds(60)))
            << "the application without a display did not make way: "
            << (onTheDisplay.isRunning() ? "the start on the display still waits" : "the start on the display ended");
        ASSERT_TRUE(eventually([&] { return lines(root / "launches").size() == 2 && serving(); }, std::chrono::seconds(60)));
        EXPECT_EQ(lines(root / "launches")[1], std::to_string(onTheDisplay.pid()));
        EXPECT_TRUE(onTheDisplay.isRunning()) << "the start on the display handed over instead of taking its place";
        if (c.showsTheMainWindow) {
            EXPECT_TRUE(eventually([&] { return windowShown(display(), "Navorel", onTheDisplay.pid()); },
                                   std::chrono::seconds(60)));
            EXPECT_EQ(lines(root / "hooks"), std::vector<std::string>{"showMainWindowOnHome"});
        } else {
            EXPECT_FALSE(windowShown(display(), "Navorel"));
            EXPECT_FALSE(fs::exists(root / "hooks"));
        }
        EXPECT_TRUE(onTheDisplay.isRunning());

        applications.clear();
        for (const char* record : {"launches", "hooks"}) fs::remove(root / record);
    }
}

// A click on an update notice after the application has quit starts it
// from the notice's desktop entry. No response to the notice reaches the new
// process, so the start itself shows what the notice offered: the update
// check the person asked for, with its window.
TEST_F(ApplicationLaunchTest, AStartFromANoticeShowsTheUpdateCheck) {
    TestPageServer feed;
    feed.setPage("/updates.xml",
                 {R"(<?xml version="1.0"?><rss version="2.0" xmlns:nu="https://fernquill.com/xmlns/navorel-updates"><channel>)"
                  "<item><title>Navorel 9.9.9</title><nu:version>999</nu:version><nu:displayVersion>9.9.9</nu:displayVersion>"
                  "<link>https://fernquill.com/navorel/releases/9.9.9</link></item></channel></rss>",
                  "application/rss+xml"});
    wholeLaunch = true;
    extra["NAVOREL_TEST_UPDATE_FEED_URL"] = feed.url("/updates.xml");
    auto& application = launch({"--launched-from-notification"});
    ASSERT_TRUE(eventually([&] { return windowShown(display(), "Software Update"); }, std::chrono::seconds(30)))
        << "feed requests: " << feed.requests("/updates.xml");
    EXPECT_GE(feed.requests("/updates.xml"), 1u);
    EXPECT_FALSE(windowShown(display(), "Navorel")) << "a start from a notice opens no main window";
    EXPECT_TRUE(application.isRunning());
}

} // namespace
