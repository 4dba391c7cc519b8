// The menu and key actions name an installed program that may not run: they
// start it from its desktop entry, wait for its window and act on it, and
// tell a program that could not be started from one that quit. Through the
// front end and the application it launches, on a desktop of the test's own
// with a window manager.

#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "WindowSystem/LiveWindowSystem.h"
#include "X11Properties/WindowProperties.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using navorel::testing::processInFront;
using navorel::testing::processesRunning;
using navorel::testing::TextFieldProcess;
using nlohmann::json;
namespace fs = std::filesystem;

extern char** environ;

namespace {

class ProgramsStartedByTheirActions : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
    }

    // What the application started outlives it (it starts programs as a
    // person's own): ended here, found by the copies this test made.
    void TearDown() override {
        for (const auto& program : programs) {
            for (int pid : processesRunning(program)) ::kill(pid, SIGKILL);
        }
    }

    fs::path ownCopy(const fs::path& program, const std::string& name) {
        programs.push_back(desktop->ownCopy(program, name));
        return programs.back();
    }

    void install(const std::string& identifier, const std::string& name, const std::string& exec) {
        desktop->install(identifier + ".desktop", "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n");
    }

    static json asObject(const std::string& identifier, const std::string& name) {
        return {{"type", "TargetContext"}, {"id", identifier}, {"name", name}};
    }

    std::unique_ptr<FrontEndDesktop> desktop;
    std::vector<fs::path> programs;
};

// Started from its entry (whose field codes are no arguments), found with
// its menus, and started once: the next action finds it running.
TEST_F(ProgramsStartedByTheirActions, GetMenuItemStartsTheProgramAndFindsTheItem) {
    const fs::path program = ownCopy(NAVOREL_GTK_MENU_FIXTURE, "menus");
    const fs::path record = desktop->folder() / "recorded";
    install("org.navorel.menus", "Menus", program.string() + " --record " + record.string() + " %U");
    ASSERT_TRUE(processesRunning(program).empty());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                               {{"targetContext", "org.navorel.menus"}, {"menuItemBasicsSelection", "path"}, {"path", "File > Save"}}),
              "item: File > Save");
    std::cout << "started and found in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
    EXPECT_EQ(desktop->lastValue["app"]["id"], "org.navorel.menus");
    ASSERT_EQ(processesRunning(program).size(), 1u);
    const int pid = processesRunning(program).front();

    EXPECT_EQ(desktop->outcome("QxNv_Release_SelectMenuItem",
                               {{"targetContext", asObject("org.navorel.menus", "Menus")}, {"title", "Deep Item"}}),
              "item: File > Recent > More > Deep Item");
    EXPECT_TRUE(eventually([&] { return fileContents(record) == "File > Recent > More > Deep Item\n"; })) << fileContents(record);
    EXPECT_EQ(processesRunning(program), std::vector<int>{pid});
}

// The text goes to the program started for it, once its window holds the
// keyboard, and nowhere else: not to the field that was in front.
TEST_F(ProgramsStartedByTheirActions, SimulateTypingStartsTheProgramAndTypesIntoItAlone) {
    const fs::path frontProgram = ownCopy(NAVOREL_QT_TEXT_FIELD, "front-field");
    auto front = TextFieldProcess::start(frontProgram.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(front) << "the field in front did not get the focus";

    const fs::path program = ownCopy(NAVOREL_QT_TEXT_FIELD, "started-field");
    const fs::path text = desktop->folder() / "started-field.txt";
    install("org.navorel.startedfield", "Started Field", program.string() + " " + text.string() + " %F");

    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", "org.navorel.startedfield"}, {"characters", "hello there"}}),
              "nothing");
    EXPECT_TRUE(eventually([&] { return fileContents(text) == "hello there"; })) << fileContents(text);
    EXPECT_EQ(processesRunning(program).size(), 1u);
    EXPECT_EQ(front->text(), "");

    // A named key the same way, to the program that now runs.
    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateNamedKeyPress",
                               {{"targetContext", asObject("org.navorel.startedfield", "Started Field")}, {"namedKey", "36"}}),
              "nothing");
    EXPECT_TRUE(eventually([&] { return fileContents(text) == "hello there\n"; })) << fileContents(text);
    EXPECT_EQ(front->text(), "");
}

// The environment a process was started with, in order.
std::vector<std::string> startingEnvironmentOf(int pid) {
    std::vector<std::string> entries;
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(file, entry, '\0');) entries.push_back(entry);
    std::ranges::sort(entries);
    return entries;
}

// This process's environment, which the front end hands on to the
// application it launches: the user's, as far as the application goes.
std::vector<std::string> ownEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    std::ranges::sort(entries);
    return entries;
}

// A program started for the keys shows its window, and takes the keyboard,
// a while before it takes keys (these fields two seconds later; until then
// what reaches them is dropped): the keys wait until the program's own
// focus is on its field, and every one of them reaches it. The program runs
// in the user's environment, which the application was given.
TEST_F(ProgramsStartedByTheirActions, TypingWaitsUntilAProgramStartedForItTakesKeys) {
    std::vector<std::pair<std::string, std::string>> fields{{"qt", NAVOREL_QT_TEXT_FIELD}};
#ifdef NAVOREL_GTK_TEXT_FIELD
    fields.emplace_back("gtk", NAVOREL_GTK_TEXT_FIELD);
#endif
    for (const auto& [toolkit, fixture] : fields) {
        SCOPED_TRACE(toolkit);
        const fs::path program = ownCopy(fixture, toolkit + "-slow-field");
        const fs::path text = desktop->folder() / (toolkit + "-slow-field.txt");
        const std::string identifier = "org.navorel." + toolkit + "slowfield";
        install(identifier, "Slow Field", program.string() + " " + text.string() + " --take-keys-after 2000");

        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", identifier}, {"characters", "hello there"}}),
                  "nothing");
        std::cout << toolkit << ": started and typed into in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
        EXPECT_TRUE(eventually([&] { return fileContents(text) == "hello there"; })) << fileContents(text);
        const auto running = processesRunning(program);
        ASSERT_EQ(running.size(), 1u);
        // Beside the user's environment only the marks a desktop's launcher
        // leaves: the entry it was started from, and its own process.
        std::vector<std::string> environment = startingEnvironmentOf(running.front());
        std::vector<std::string> marks;
        std::erase_if(environment, [&marks](const std::string& entry) {
            if (!entry.starts_with("GIO_LAUNCHED_DESKTOP_FILE")) return false;
            marks.push_back(entry);
            return true;
        });
        EXPECT_EQ(environment, ownEnvironment());
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_TRUE(marks[0].ends_with("/applications/" + identifier + ".desktop")) << marks[0];
        EXPECT_EQ(marks[1], "GIO_LAUNCHED_DESKTOP_FILE_PID=" + std::to_string(running.front()));
    }
}

// The browser process (not one of its helpers, which carry --type=) of each
// browser running in `profile`.
std::vector<int> browsersIn(const fs::path& profile) {
    std::vector<int> browsers;
    for (const int pid : processesRunning(profile)) {
        const std::string commandLine = fileContents("/proc/" + std::to_string(pid) + "/cmdline");
        if (commandLine.find("--user-data-dir=" + profile.string()) != std::string::npos &&
            commandLine.find("--type=") == std::string::npos)
            browsers.push_back(pid);
    }
    return browsers;
}

// Keys aimed at Chromium when it does not run start it as the browser
// actions start it: with a window, in the application's own profile and
// with its debugging port. The keys reach its page, not the program that
// was in front, and the browser actions drive that very instance afterwards.
TEST_F(ProgramsStartedByTheirActions, KeysAimedAtChromiumStartTheBrowserThatTheBrowserActionsThenDrive) {
    if (!TestBrowser::chromiumExecutable()) FAIL() << "Chromium is not installed (scripts/setup installs it)";
    const std::string chromium = "org.chromium.chromium";
    TestPageServer pages;
    // Focused as the page is read: autofocus would focus it only in a later
    // rendering step, after keys may have reached the page.
    pages.setPage("/field", {.body = "<title>Field</title><input id=field><script>field.focus()</script>"});
    // Installed as the system's package installs it; started from this
    // entry, it would run in its everyday profile instead.
    install("chromium", "Chromium", "chromium %U");
    const fs::path profile = desktop->ownProfile(chromium);
    ASSERT_TRUE(browsersIn(profile).empty());
    // The profile opens the page with the field when the browser starts, as
    // a person's browser opens their start page.
    fs::create_directories(profile / "Default");
    std::ofstream(profile / "Default" / "Preferences")
        << json{{"session", {{"restore_on_startup", 4}, {"startup_urls", {pages.url("/field")}}}}}.dump();

    const fs::path frontProgram = ownCopy(NAVOREL_QT_TEXT_FIELD, "front-field");
    auto front = TextFieldProcess::start(frontProgram.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(front) << "the field in front did not get the focus";

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", chromium}, {"characters", "hello there"}}),
              "nothing");
    std::cout << "started and typed into in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s\n";
    const auto browsers = browsersIn(profile);
    ASSERT_EQ(browsers.size(), 1u) << "one browser in the application's own profile";
    const int browser = browsers.front();
    EXPECT_EQ(fileContents("/proc/" + std::to_string(browser) + "/cmdline").find("--headless"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return processInFront() == browser; })) << "the browser's window is not in front";

    // The browser actions list its page and read what the keys typed there.
    const auto listsThePage = [&] {
        if (!desktop->outcome("QxNv_Release_GetListOfTabs", {{"targetContext", chromium}}).starts_with("value: ")) return false;
        return std::ranges::any_of(desktop->lastValue, [&](const json& tab) {
            return tab.value("url", "") == pages.url("/field") && tab.value("title", "") == "Field";
        });
    };
    EXPECT_TRUE(eventually(listsThePage)) << desktop->lastValue.dump();
    const json field = {{"targetContext", chromium}, {"formFieldSelection", "elementIDAttribute"}, {"fieldTargetSpec", "field"}};
    const auto holds = [&](const std::string& text) {
        std::string value;
        const bool held = eventually([&] {
            return (value = desktop->outcome("QxNv_Release_GetFormFieldValue", field)) == "value: " + json(text).dump();
        });
        if (!held) ADD_FAILURE() << "the field holds " << value << ", not " << json(text).dump();
        return held;
    };
    EXPECT_TRUE(holds("hello there"));

    // A named key goes to the same instance: Delete takes the last character back.
    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateNamedKeyPress", {{"targetContext", chromium}, {"namedKey", "51"}}),
              "nothing");
    EXPECT_TRUE(holds("hello ther"));

    EXPECT_EQ(front->text(), "");
    EXPECT_EQ(browsersIn(profile), std::vector<int>{browser}) << "a second instance was started";
    EXPECT_TRUE(desktop->endOwnBrowsers()) << "the browser the application started is still running";
}

// A browser started for the keys whose page never gets ready for them (it
// never finishes loading) gets none: the action fails naming it, and the
// program that was in front gets none either.
TEST_F(ProgramsStartedByTheirActions, KeysAimedAtAStartedBrowserWhosePageNeverGetsReadyAreNotSent) {
    if (!TestBrowser::chromiumExecutable()) FAIL() << "Chromium is not installed (scripts/setup installs it)";
    const std::string chromium = "org.chromium.chromium";
    TestPageServer pages;
    pages.setPage("/never", {.body = "<title>Never</title><input id=field><script>field.focus()</script>"});
    pages.hold("/never");
    install("chromium", "Chromium", "chromium %U");
    const fs::path profile = desktop->ownProfile(chromium);
    fs::create_directories(profile / "Default");
    std::ofstream(profile / "Default" / "Preferences")
        << json{{"session", {{"restore_on_startup", 4}, {"startup_urls", {pages.url("/never")}}}}}.dump();
    const fs::path frontProgram = ownCopy(NAVOREL_QT_TEXT_FIELD, "front-field");
    auto front = TextFieldProcess::start(frontProgram.string(), desktop->session().display(), desktop->folder());
    ASSERT_TRUE(front) << "the field in front did not get the focus";

    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", chromium}, {"characters", "hello there"}}),
              "AllyError.appCouldNotBeActivated: Chromium (org.chromium.chromium) couldn't be activated: it was started, "
              "but its page was not ready for keys within 10 seconds, so no key was sent");
    EXPECT_EQ(front->text(), "");
    pages.release("/never");
    EXPECT_TRUE(desktop->endOwnBrowsers()) << "the browser the application started is still running";
}

// A program that cannot be started is named with why, by every menu and key
// action, and never said to have quit: it never ran.
TEST_F(ProgramsStartedByTheirActions, AProgramThatCannotBeStartedIsNamedAndNeverSaidToHaveQuit) {
    const fs::path failing = ownCopy("/bin/false", "failing");
    install("org.navorel.failing", "Failing", failing.string() + " %U");
    // Its program gone since it was installed: the entry no longer counts as an
    // installed program, and the error names it and the command it runs.
    const fs::path vanished = ownCopy("/bin/true", "vanished");
    install("org.navorel.vanished", "Vanished", vanished.string());
    fs::remove(vanished);
    const std::string missing = "its desktop entry " + (desktop->folder() / "data/applications/org.navorel.vanished.desktop").string() +
                                " runs " + vanished.string() + ", which is not installed";

    struct Case {
        json target;
        std::string expected;
    };
    const std::string failed = "AllyError.appCouldNotBeActivated: Failing (org.navorel.failing) couldn't be started: it "
                               "ended before it showed a window";
    const std::vector<Case> cases{
        {"org.navorel.failing", failed},
        {asObject("org.navorel.failing", "Failing"), failed},
        {"org.navorel.vanished", "exit 2"},
        {asObject("org.navorel.vanished", "Vanished"),
         "AllyError.appCouldNotBeActivated: Vanished (org.navorel.vanished) couldn't be started: " + missing},
    };
    const std::vector<std::pair<std::string, json>> actions{
        {"QxNv_Release_GetMenuItemReference", {{"title", "Save"}}},
        {"QxNv_Release_SelectMenuItem", {{"title", "Save"}}},
        {"QxNv_Release_SelectMenuItemEitherOr", {{"title1", "Save"}, {"title2", "Copy"}}},
        {"QxNv_Release_SimulateTyping", {{"characters", "abc"}}},
        {"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}}},
    };
    for (const auto& [action, given] : actions) {
        for (const auto& [target, expected] : cases) {
            SCOPED_TRACE(action + " " + target.dump());
            json parameters = given;
            parameters["targetContext"] = target;
            const std::string outcome = desktop->outcome(action, parameters);
            EXPECT_EQ(outcome.substr(0, expected.size()), expected);
            EXPECT_EQ(outcome.find("quit"), std::string::npos) << outcome;
            if (expected == "exit 2") {
                EXPECT_NE(outcome.find("Vanished (org.navorel.vanished) can't be started: " + missing), std::string::npos) << outcome;
            }
        }
    }
}

// A program killed while its menus are being looked through has quit,
// whenever the kill comes: never "no menu bar", never "not found". A
// lookup that finds nothing in its few thousand items takes seconds. A kill
// that came after the lookup had finished is not counted, nor one that came
// before the action reached the program: the action then started it anew,
// once, and that copy has no such item. The first row meets an application
// that is not running yet, as the first step of a workflow does: its own
// start takes the first fraction of a second, and a kill 0.2 s in mostly
// comes before the action has looked for the program.
TEST_F(ProgramsStartedByTheirActions, AProgramKilledDuringALookupHasQuit) {
    const fs::path program = ownCopy(NAVOREL_GTK_MENU_FIXTURE, "big-menus");
    install("org.navorel.bigmenus", "Big Menus", program.string() + " --big 4000");
    const json lookup = {{"targetContext", "org.navorel.bigmenus"}, {"title", "Nowhere"}};
    const std::string quit = "AllyError.appQuit: Big Menus quit while its menus were being looked through";
    const std::string notFound = "AllyError.menuItemNotFound: The requested menu item couldn't be found";
    int killedDuring = 0;
    for (const int killAfter : {200, 200, 500, 900, 1400, 2000, 2800}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " ms");
        auto running = desktop->launchFixture({program.string(), "--big", "4000"});
        ASSERT_TRUE(running);
        ASSERT_TRUE(desktop->waitForMenuBar(running->pid())) << "the fixture never showed its menus";
        auto answer = std::async(std::launch::async, [&] { return desktop->outcome("QxNv_Release_GetMenuItemReference", lookup); });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfter));
        const bool finishedBefore = answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        ::kill(running->pid(), SIGKILL);
        const std::string outcome = answer.get();
        running.reset();
        const auto startedAnew = processesRunning(program);
        for (int pid : startedAnew) ::kill(pid, SIGKILL);
        std::cout << "killed after " << killAfter << " ms: " << (finishedBefore ? "(finished before) " : "")
                  << (startedAnew.empty() ? "" : "(started anew) ") << outcome << "\n";
        EXPECT_NE(outcome, "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");
        if (!startedAnew.empty()) {
            EXPECT_EQ(startedAnew.size(), 1u);
            // A copy this fresh may, on a busy machine, still be too busy with
            // its thousands of items to answer a call in time: not responding.
            const std::string notResponding = "AllyError.appNotResponding: Big Menus is not responding";
            EXPECT_TRUE(outcome == notFound || outcome.starts_with(notResponding)) << outcome;
            continue;
        }
        if (finishedBefore) continue;
        EXPECT_EQ(outcome, quit);
        ++killedDuring;
    }
    EXPECT_GE(killedDuring, 3) << "the lookups finished before their kill";
}

// A request to the window manager, as a pager sends it.
void sendToWindowManager(Display* display, Window window, const char* type, long first, long second = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

std::optional<unsigned long> cardinal(Display* display, Window window, const char* name) {
    const auto items = x11::cardinals(display, window, name, XA_CARDINAL);
    if (!items || items->empty()) return std::nullopt;
    return (*items)[0];
}

// Keys aimed at a program whose only window is on another virtual desktop
// reach it there, as when a person picks it in a task bar; none go to the
// program in front on the desktop shown.
TEST_F(ProgramsStartedByTheirActions, KeysReachAWindowOnAnotherDesktopAndNoOther) {
    struct DisplayCloser {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(desktop->session().display().c_str()));
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display.get());
    // Asked again until it is so: a window manager that has just started
    // may not handle requests yet.
    ASSERT_TRUE(eventually([&] {
        sendToWindowManager(display.get(), root, "_NET_NUMBER_OF_DESKTOPS", 2);
        return cardinal(display.get(), root, "_NET_NUMBER_OF_DESKTOPS") == 2ul;
    }, std::chrono::seconds(20), std::chrono::milliseconds(250)));

    const auto field = [&](const std::string& identifier, const std::string& name) {
        const fs::path program = ownCopy(NAVOREL_QT_TEXT_FIELD, identifier);
        install(identifier, name, program.string());
        return TextFieldProcess::start(program.string(), desktop->session().display(), desktop->folder());
    };
    auto away = field("org.navorel.awayfield", "Away Field");
    ASSERT_TRUE(away) << "the field did not get the focus";
    std::optional<Window> awayWindow;
    ASSERT_TRUE(eventually([&] {
        for (const auto& window : LiveWindowSystem().clientWindows())
            if (window.pid == away->pid()) awayWindow = static_cast<Window>(window.id);
        return awayWindow.has_value();
    }));
    ASSERT_TRUE(eventually([&] {
        sendToWindowManager(display.get(), *awayWindow, "_NET_WM_DESKTOP", 1, 2);
        return cardinal(display.get(), *awayWindow, "_NET_WM_DESKTOP") == 1ul;
    }, std::chrono::seconds(20), std::chrono::milliseconds(250)));
    auto front = field("org.navorel.frontfield", "Front Field");
    ASSERT_TRUE(front) << "the field in front did not get the focus";
    ASSERT_EQ(cardinal(display.get(), root, "_NET_CURRENT_DESKTOP"), 0ul);
    ASSERT_TRUE(eventually([&] { return processInFront() == front->pid(); }));

    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", "org.navorel.awayfield"}, {"characters", "far away"}}),
              "nothing");
    EXPECT_EQ(away->waitForText("far away", 30), "far away");
    EXPECT_EQ(cardinal(display.get(), root, "_NET_CURRENT_DESKTOP"), 1ul);
    EXPECT_EQ(front->text(), "");

    // And back: the front field, now on the desktop not shown, gets its keys there.
    EXPECT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", "org.navorel.frontfield"}, {"characters", "home"}}),
              "nothing");
    EXPECT_EQ(front->waitForText("home", 30), "home");
    EXPECT_EQ(cardinal(display.get(), root, "_NET_CURRENT_DESKTOP"), 0ul);
    EXPECT_EQ(away->text(), "far away");
}

} // namespace
