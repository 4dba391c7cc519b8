// The menu and key actions through the front end and the application,
// against programs people run: editors from Debian (Mousepad on GTK 3,
// FeatherPad on Qt) with Debian's own desktop entries, and a Python GTK
// program. Each runs on a desktop of the test's own with a window manager,
// started as a person starts it: nothing in its environment forces its
// toolkit's accessibility on.

#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "WindowSystem/LiveWindowSystem.h"
#include "support/FrontEndDesktop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using navorel::testing::processesRunning;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Editor {
    std::string program;
    // Debian's desktop entries of the program, the one that names the
    // editor first.
    std::vector<std::string> entries;
    std::string saveAs;
};

const std::map<std::string, Editor>& editors() {
    static const std::map<std::string, Editor> table{
        {"mousepad", {"/usr/bin/mousepad", {"org.xfce.mousepad.desktop", "org.xfce.mousepad-settings.desktop"}, "File > Save As..."}},
        {"featherpad", {"/usr/bin/featherpad", {"featherpad.desktop"}, "File > Save As"}},
    };
    return table;
}

// The entry with its program replaced by `program`.
std::string entryRunning(const fs::path& entry, const std::string& name, const fs::path& program) {
    std::string text = fileContents(entry);
    for (const std::string key : {"Exec=", "TryExec="}) {
        const std::string from = key + name;
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, from.size(), key + program.string());
    }
    return text;
}

// The windows the window manager manages for the process. (GTK leaves a
// file chooser of Mousepad's out of the accessibility tree.)
std::size_t windowCount(int pid) {
    const auto windows = LiveWindowSystem().clientWindows();
    return std::ranges::count_if(windows, [pid](const ClientWindow& window) { return window.pid == pid; });
}

// Whether the window manager has given the keyboard to one of the process's
// windows, as a person sees before typing on.
bool holdsTheKeyboard(int pid) {
    LiveWindowSystem windows;
    const auto active = windows.activeWindow();
    if (!active) return false;
    return std::ranges::any_of(windows.clientWindows(),
                               [&](const ClientWindow& window) { return window.id == *active && window.pid == pid; });
}

class RealPrograms : public ::testing::Test {
protected:
    // Fails the test when there is no desktop; the test returns on
    // HasFatalFailure(), as a failure in a helper does not end the test.
    void startDesktop() {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
    }

    // The editor's own copy, with its desktop entries naming that copy.
    fs::path installEditor(const std::string& name) {
        const Editor& editor = editors().at(name);
        const fs::path program = desktop->ownCopy(editor.program, name);
        for (const auto& entry : editor.entries)
            desktop->install(entry, entryRunning(fs::path("/usr/share/applications") / entry, name, program));
        return program;
    }

    std::unique_ptr<FrontEndDesktop> desktop;
};

// Each test has the editor's own copy installed on a desktop of its own.
class RealEditors : public RealPrograms, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (!fs::exists(editor.program)) FAIL() << editor.program << " is not installed (scripts/setup installs it)";
        startDesktop();
        if (HasFatalFailure()) return;
        program = installEditor(GetParam());
    }

    const Editor& editor = editors().at(GetParam());
    // The id the workflow tool knows it by: its first entry's.
    const std::string identifier = fs::path(editor.entries.front()).stem().string();
    fs::path program;
};

TEST_P(RealEditors, AreNamedFoundPressedAndTypedInto) {
    const fs::path notes = desktop->folder() / "notes.txt";
    std::ofstream(notes).flush();
    auto running = desktop->launch({program.string(), notes.string()});
    ASSERT_TRUE(running);
    ASSERT_TRUE(desktop->waitForMenuBar(running->pid())) << GetParam() << " never showed its menus";
    const json target = identifier;

    // The editor is named as itself, its item found by the path a person
    // reads, and nothing starts it a second time.
    ASSERT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                               {{"targetContext", target}, {"menuItemBasicsSelection", "path"}, {"path", editor.saveAs}}),
              "item: " + editor.saveAs);
    EXPECT_EQ(desktop->lastValue["app"]["id"], identifier);
    EXPECT_EQ(processesRunning(program).size(), 1u);

    // Choosing it opens its modal dialog, without waiting for the program to
    // answer (Qt answers once the dialog has closed); Escape closes it again.
    ASSERT_TRUE(eventually([&] { return windowCount(running->pid()) == 1; }));
    const auto chosen = desktop->run("QxNv_Release_SelectMenuItem",
                                     {{"targetContext", target}, {"selectionOption", "path"}, {"path", editor.saveAs}});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    // Waiting for the answer would take the whole time-out of a call (2 s).
    EXPECT_LT(chosen.took, std::chrono::seconds(2));
    ASSERT_TRUE(eventually([&] { return windowCount(running->pid()) == 2; })) << "no dialog opened";
    ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateNamedKeyPress", {{"targetContext", target}, {"namedKey", "53"}}), "nothing");
    ASSERT_TRUE(eventually([&] { return windowCount(running->pid()) == 1; })) << "the dialog stayed open";
    // The closed dialog hands the keyboard back to the editor's window only
    // once the window manager has focused it again; keys sent before that
    // go nowhere (seen with FeatherPad on a busy machine).
    ASSERT_TRUE(eventually([&] { return holdsTheKeyboard(running->pid()); })) << "the editor never got the keyboard back";

    // A mixed text arrives as typed: the saved file holds it.
    const std::string text = "Gr\u00FC\u00DFe, 1+1=2 \"zitiert\" \u20AC & \u65E5\u672C";
    ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", target}, {"characters", text}}), "nothing");
    // The keys are the X server's once the action answers, but the editor
    // reads them from its queue in its own time, while the menu item is
    // pressed over the accessibility bus: a save can overtake the last keys
    // on a busy machine. Saved again until the file holds the whole text.
    const auto saved = [&] {
        const auto pressed = desktop->outcome("QxNv_Release_SelectMenuItem",
                                              {{"targetContext", target}, {"selectionOption", "path"}, {"path", "File > Save"}});
        EXPECT_EQ(pressed, "item: File > Save");
        return pressed != "item: File > Save" ||
               eventually([&] { return fileContents(notes).starts_with(text); }, std::chrono::seconds(2));
    };
    ASSERT_TRUE(eventually(saved));
    EXPECT_TRUE(fileContents(notes).starts_with(text)) << fileContents(notes);
    EXPECT_EQ(processesRunning(program).size(), 1u);
}

// Named while it does not run, the editor is started from Debian's own
// entry (whose field codes are no arguments), once, and its item found.
TEST_P(RealEditors, AreStartedWhenTheyDoNotRun) {
    ASSERT_EQ(processesRunning(program).size(), 0u);

    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                               {{"targetContext", identifier}, {"menuItemBasicsSelection", "path"}, {"path", editor.saveAs}}),
              "item: " + editor.saveAs);
    EXPECT_EQ(desktop->lastValue["app"]["id"], identifier);
    EXPECT_EQ(processesRunning(program).size(), 1u);
    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                               {{"targetContext", {{"id", identifier}, {"name", "Editor"}}}, {"title", "Nowhere"}}),
              "AllyError.menuItemNotFound: The requested menu item couldn't be found");
    EXPECT_EQ(processesRunning(program).size(), 1u);

    // The application started it as a person's own program, which outlives
    // it: ended here.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (fileContents(entry.path() / "cmdline").find(program.string()) != std::string::npos) ::kill(std::stoi(name), SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, RealEditors, ::testing::Values("mousepad", "featherpad"));

// Where the accessibility bus is not announced on the X root window (as on
// Wayland), a Qt program takes part in accessibility only when the session
// had it turned on by the time the program started. The application turns
// it on as it first needs other programs' accessibility; a Qt program
// started before stays out of reach until it is started again.
TEST_F(RealPrograms, TheApplicationTurnsAccessibilityOnForQtProgramsStartedAfterIt) {
    if (!fs::exists(editors().at("featherpad").program))
        FAIL() << "featherpad is not installed (scripts/setup installs it)";
    startDesktop();
    if (HasFatalFailure()) return;
    const AccessibilityDesktop& session = desktop->session();
    session.withdrawBusAnnouncement();
    ASSERT_EQ(session.accessibilityEnabled(), false);
    const fs::path program = installEditor("featherpad");
    auto before = desktop->launch({program.string()});
    ASSERT_TRUE(before);
    ASSERT_TRUE(eventually([&] { return windowCount(before->pid()) == 1; })) << "FeatherPad never showed its window";

    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference",
                               {{"targetContext", "featherpad"}, {"menuItemBasicsSelection", "path"}, {"path", "File > Save As"}}),
              "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");
    EXPECT_EQ(session.accessibilityEnabled(), true);
    const auto onTheBus = [&](int pid) { return std::ranges::count(session.accessibilityBusProcesses(), pid) == 1; };
    EXPECT_FALSE(onTheBus(before->pid()));

    // Started again, it joins the bus.
    before.reset();
    auto after = desktop->launch({program.string()});
    ASSERT_TRUE(after);
    EXPECT_TRUE(eventually([&] { return onTheBus(after->pid()); })) << "FeatherPad started afterwards kept out";
}

// A Qt program started after the application turned accessibility on (by
// its first menu action) is found with its menu bar, each time it starts:
// Qt 6 (our fixture) and Qt 5 (FeatherPad from Debian). A Qt program that
// ran before stays out, as it reads the session's switch only at its start.
struct QtProgram {
    std::string name;
    std::string identifier;
    std::string displayName;
    std::string menuPath;
};
void PrintTo(const QtProgram& program, std::ostream* out) { *out << program.name; }

class QtProgramsStartedAfterTheFirstMenuAction : public RealPrograms,
                                                 public ::testing::WithParamInterface<QtProgram> {
protected:
    // The program's own copy under its desktop entry; none when it is not installed.
    std::optional<fs::path> install(const QtProgram& qt) {
        if (qt.name == "featherpad") {
            if (!fs::exists(editors().at("featherpad").program)) return std::nullopt;
            return installEditor("featherpad");
        }
        const fs::path program = desktop->ownCopy(NAVOREL_QT_MENU_FIXTURE, qt.name);
        desktop->install(qt.identifier + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=" + qt.displayName + "\nExec=" + program.string() + "\n");
        return program;
    }
};

TEST_P(QtProgramsStartedAfterTheFirstMenuAction, AreFoundEachTime) {
    const QtProgram& qt = GetParam();
    startDesktop();
    if (HasFatalFailure()) return;
    desktop->session().withdrawBusAnnouncement();
    const auto program = install(qt);
    if (!program) FAIL() << qt.name << " is not installed (scripts/setup installs it)";
    const json lookup = {{"targetContext", qt.identifier}, {"menuItemBasicsSelection", "path"}, {"path", qt.menuPath}};
    // The first menu action turns accessibility on; the program that ran
    // before stays out.
    auto before = desktop->launch({program->string()});
    ASSERT_TRUE(before);
    ASSERT_TRUE(eventually([&] { return windowCount(before->pid()) == 1; })) << "the program never showed its window";
    EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference", lookup),
              "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");
    ASSERT_EQ(desktop->session().accessibilityEnabled(), true);
    // Gone before it starts again: FeatherPad hands a second start over to
    // a copy of itself that still runs.
    before.reset();

    constexpr int starts = 5;
    int found = 0;
    for (int start = 0; start < starts; ++start) {
        auto running = desktop->launch({program->string()});
        ASSERT_TRUE(running);
        if (desktop->waitForMenuBar(running->pid()) &&
            desktop->outcome("QxNv_Release_GetMenuItemReference", lookup) == "item: " + qt.menuPath)
            ++found;
    }
    EXPECT_EQ(found, starts);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, QtProgramsStartedAfterTheFirstMenuAction,
                         ::testing::Values(QtProgram{"qt-program", "org.navorel.qtprogram", "Qt Program", "Edit > Copy"},
                                           QtProgram{"featherpad", "featherpad", "FeatherPad", "File > Save As"}),
                         [](const auto& info) { return info.param.name == "featherpad" ? "Qt5FeatherPad" : "Qt6Fixture"; });

TEST_F(RealPrograms, APythonGtkProgramIsNamedByItsScript) {
    startDesktop();
    if (HasFatalFailure()) return;
    const fs::path script = desktop->folder() / ("python-tool-" + std::to_string(::getpid()) + ".py");
    std::ofstream(script) << "import gi\n"
                             "gi.require_version('Gtk', '3.0')\n"
                             "from gi.repository import Gtk\n"
                             "window = Gtk.Window(title='Python Tool')\n"
                             "bar = Gtk.MenuBar()\n"
                             "file = Gtk.MenuItem(label='File')\n"
                             "menu = Gtk.Menu()\n"
                             "menu.append(Gtk.MenuItem(label='Reload'))\n"
                             "file.set_submenu(menu)\n"
                             "bar.append(file)\n"
                             "window.add(bar)\n"
                             "window.connect('destroy', Gtk.main_quit)\n"
                             "window.show_all()\n"
                             "Gtk.main()\n";
    // The interpreter's own entry comes first in id order, as Debian's does.
    desktop->install("python3.desktop", "[Desktop Entry]\nType=Application\nName=Python\nExec=/usr/bin/python3\n");
    desktop->install("pythontool.desktop",
                     "[Desktop Entry]\nType=Application\nName=Python Tool\nExec=/usr/bin/python3 " + script.string() + "\n");
    // Started by a person, and by another Python program (a launcher that
    // writes the program's process id).
    const fs::path launcher = desktop->folder() / "launcher.py";
    const fs::path started = desktop->folder() / "started";
    std::ofstream(launcher) << "import subprocess, sys\n"
                               "tool = subprocess.Popen([sys.executable, '" << script.string() << "'])\n"
                               "open('" << started.string() << "', 'w').write(str(tool.pid))\n"
                               "tool.wait()\n";
    struct Start {
        const char* how;
        std::vector<std::string> arguments;
        bool throughLauncher;
    };
    const Start starts[] = {
        {"by a person", {"/usr/bin/python3", script.string()}, false},
        {"by another Python program", {"/usr/bin/python3", launcher.string()}, true},
    };
    for (const auto& [how, arguments, throughLauncher] : starts) {
        SCOPED_TRACE(how);
        auto running = desktop->launch(arguments);
        ASSERT_TRUE(running);
        int pid = running->pid();
        if (throughLauncher) {
            ASSERT_TRUE(eventually([&] { return !fileContents(started).empty(); }));
            pid = std::stoi(fileContents(started));
        }
        if (!desktop->waitForMenuBar(pid)) FAIL() << "python3-gi with GTK 3 did not start (scripts/setup installs it)";

        EXPECT_EQ(desktop->outcome("QxNv_Release_GetMenuItemReference", {{"targetContext", "pythontool"}, {"title", "Reload"}}),
                  "item: File > Reload");
        EXPECT_EQ(desktop->lastValue["app"]["id"], "pythontool");
        EXPECT_EQ(processesRunning(script).size(), 1u);
        running.reset();
        ASSERT_TRUE(eventually([&] { return processesRunning(script).empty(); }));
    }
}

} // namespace
