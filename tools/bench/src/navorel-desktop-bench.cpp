// Timings of a menu action and a key action aimed at a running program
// (Mousepad, from Debian's own desktop entry) on a private desktop, as the
// machine grows: the program alone, beside many idle processes, beside many
// windows, and beside both. Beside them, in the same run, the floors: a
// window search by class as `xdotool search --class` does it, and a plain
// accessibility lookup of the same menu item, each a fresh process as the
// front end is:
//
//   cmake/run-test-program.sh --own-processes build/tools/bench/navorel-desktop-bench
//       [--rounds N] [--samples N] [--processes 2000] [--windows 200]
//
// Run in a process namespace of its own (as above), the application sees
// only the desktop's processes and those the benchmark adds; outside one it
// sees every process of the user as well. The cases take turns, round by
// round (`--samples` of each per round), so that a load that comes and goes
// on the machine falls on all of them. The table shows medians of the
// times and of the application's processor time per action, and that
// time's mean: the first action beside processes it has not seen before
// reads more of them than the next.
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ProgramRun.h"
#include "WindowSystem/LiveWindowSystem.h"
#include "support/FrontEndDesktop.h"

#include <atspi/atspi.h>
#include <nlohmann/json.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::fileContents;
using navorel::testing::FrontEndDesktop;
using navorel::testing::processesOfProgramFile;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct BenchFailure {
    std::string what;
};

// Unwinds, so the desktop, its programs and the added processes go.
[[noreturn]] void fail(const std::string& what) { throw BenchFailure{what}; }

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// --- the floors, each run as a process of its own -----------------------------

bool classMatches(Display* display, Window window, const std::string& wanted) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const auto folded = [](const char* text) {
        std::string out = text ? text : "";
        for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const bool matches = folded(hint.res_class).find(wanted) != std::string::npos;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return matches;
}

// Every window below `window` whose class holds `wanted`, as
// `xdotool search --class` walks the whole tree.
int searchClass(Display* display, Window window, const std::string& wanted) {
    int found = classMatches(display, window, wanted) ? 1 : 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count; ++i) found += searchClass(display, children[i], wanted);
        XFree(children);
    }
    return found;
}

int windowSearch(const std::string& wanted) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const int found = searchClass(display, DefaultRootWindow(display), wanted);
    XCloseDisplay(display);
    std::printf("%d\n", found);
    return found > 0 ? 0 : 1;
}

std::string nameOf(AtspiAccessible* element) {
    gchar* name = atspi_accessible_get_name(element, nullptr);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

// The child of `element` named `name`, or of one of its children (a Qt
// menu's items lie one level down, a GTK menu's directly).
AtspiAccessible* childNamed(AtspiAccessible* element, const std::string& name, int depth = 2) {
    const gint count = atspi_accessible_get_child_count(element, nullptr);
    std::vector<AtspiAccessible*> children;
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, nullptr);
        if (!child) continue;
        // GTK pads menu items' names with blanks where their shortcuts go.
        std::string childName = nameOf(child);
        childName.erase(childName.find_last_not_of(' ') + 1);
        if (childName == name) return child;
        children.push_back(child);
    }
    if (depth > 1) {
        for (AtspiAccessible* child : children) {
            if (AtspiAccessible* found = childNamed(child, name, depth - 1)) return found;
        }
    }
    return nullptr;
}

// A menu item found as the simplest client finds it: the program among the
// desktop's by its process, its menu bar breadth first, then each title of
// the path among the children, one call at a time.
int plainLookup(int pid, const std::vector<std::string>& path) {
    if (atspi_init() > 1) return 2;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app || static_cast<int>(atspi_accessible_get_process_id(app, nullptr)) != pid) continue;
        std::deque<AtspiAccessible*> queue{app};
        while (!queue.empty()) {
            AtspiAccessible* element = queue.front();
            queue.pop_front();
            if (atspi_accessible_get_role(element, nullptr) != ATSPI_ROLE_MENU_BAR) {
                const gint count = atspi_accessible_get_child_count(element, nullptr);
                for (gint c = 0; c < count; ++c)
                    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(element, c, nullptr)) queue.push_back(child);
                continue;
            }
            AtspiAccessible* item = element;
            for (const auto& title : path) {
                AtspiAccessible* parent = item;
                item = childNamed(item, title);
                if (!item) {
                    std::fprintf(stderr, "no \"%s\" below \"%s\" among:", title.c_str(), nameOf(parent).c_str());
                    const gint count = atspi_accessible_get_child_count(parent, nullptr);
                    for (gint c = 0; c < count; ++c)
                        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(parent, c, nullptr))
                            std::fprintf(stderr, " \"%s\"", nameOf(child).c_str());
                    std::fprintf(stderr, "\n");
                    return 1;
                }
            }
            return 0;
        }
    }
    return 1;
}

// Shows `count` top-level windows of one program (a class of its own, its
// process named on each) until it is ended.
int showWindows(int count) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const long pid = ::getpid();
    char name[] = "navorel-bench-window";
    char windowClass[] = "Navorel-bench-window";
    for (int i = 0; i < count; ++i) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 120, 40, 0, 0, 0xffffff);
        XClassHint hint{name, windowClass};
        XSetClassHint(display, window, &hint);
        XStoreName(display, window, name);
        XChangeProperty(display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(display, window);
    }
    XFlush(display);
    for (XEvent event; true;) XNextEvent(display, &event);
}

// Waits until the window manager has dealt with every request made before
// this call: it answers a request for a window's frame extents, made after
// them, in its turn. Windows are listed as managed before the window
// manager has focused and stacked them all; beside hundreds of new ones it
// may take seconds, which the first action measured would otherwise wait.
bool windowManagerCaughtUp() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const bool answered = eventually(
        [&] {
            for (XEvent event; XPending(display);) {
                XNextEvent(display, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == extents) return true;
            }
            return false;
        },
        std::chrono::seconds(60));
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return answered;
}

// --- what the benchmark adds to the machine -----------------------------------

// Idle processes of the user, each a `sleep` of its own, ended with the load.
class IdleProcesses {
public:
    explicit IdleProcesses(int count) {
        char program[] = "/bin/sleep";
        char duration[] = "100000";
        char* argv[] = {program, duration, nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) fail("could not start a sleep process");
            pids_.push_back(pid);
        }
    }
    ~IdleProcesses() {
        for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

private:
    std::vector<pid_t> pids_;
};

// Windows of a few programs, ten windows each, managed by the window
// manager before the load counts as there.
class ManyWindows {
public:
    ManyWindows(const std::string& self, int count) {
        const std::size_t before = LiveWindowSystem().clientWindows().size();
        for (int shown = 0; shown < count; shown += 10) {
            auto program = ChildProcess::start({self, "--show-windows", std::to_string(std::min(10, count - shown))});
            if (!program) fail("could not start a program with windows");
            programs_.push_back(std::move(program));
        }
        if (!eventually([&] { return LiveWindowSystem().clientWindows().size() >= before + static_cast<std::size_t>(count); },
                        std::chrono::seconds(60)))
            fail("the window manager never managed the added windows");
        if (!windowManagerCaughtUp()) fail("the window manager never caught up with the added windows");
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> programs_;
};

// --- the program under test ---------------------------------------------------

// Debian's entry for the program with its program replaced by `program`.
std::string entryRunning(const fs::path& entry, const std::string& name, const fs::path& program) {
    std::string text = fileContents(entry);
    for (const std::string key : {"Exec=", "TryExec="}) {
        const std::string from = key + name;
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, from.size(), key + program.string());
    }
    return text;
}

// The processor time process `pid` has used so far, in milliseconds: what
// the scheduler counted for each of its threads, in nanoseconds (the
// process's own stat counts in ticks of 10 ms, as much as an action takes).
double processorMilliseconds(int pid) {
    double nanoseconds = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream schedstat(fileContents(task.path() / "schedstat"));
        double onProcessor = 0;
        if (schedstat >> onProcessor) nanoseconds += onProcessor;
    }
    if (error) fail("the application has gone");
    return nanoseconds / 1e6;
}

struct Figures {
    std::vector<double> menu, typing, windowSearch, plainLookup;
    std::vector<double> menuProcessor, typingProcessor;
};

struct Options {
    int rounds = 4;
    int samples = 5;
    int processes = 2000;
    int windows = 200;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--rounds") options.rounds = value;
        else if (name == "--samples") options.samples = value;
        else if (name == "--processes") options.processes = value;
        else if (name == "--windows") options.windows = value;
        else fail("unknown option " + name);
    }
    return options;
}

int bench(const std::string& self, const Options& options) {
    const fs::path mousepad = "/usr/bin/mousepad";
    if (!fs::exists(mousepad)) fail("mousepad is not installed (scripts/setup installs it)");
    std::string why;
    auto desktop = FrontEndDesktop::start(NAVOREL_ACTIONS, true, &why);
    if (!desktop) fail(why);
    const fs::path program = desktop->ownCopy(mousepad, "mousepad");
    for (const std::string entry : {"org.xfce.mousepad.desktop", "org.xfce.mousepad-settings.desktop"})
        desktop->install(entry, entryRunning(fs::path("/usr/share/applications") / entry, "mousepad", program));
    const fs::path notes = desktop->folder() / "notes.txt";
    std::ofstream(notes).flush();
    auto editor = desktop->launch({program.string(), notes.string()});
    if (!editor || !desktop->waitForMenuBar(editor->pid())) fail("mousepad never showed its menus");

    const std::string identifier = "org.xfce.mousepad";
    const std::string saveAs = "File > Save As...";
    const json menuParameters = {{"targetContext", identifier}, {"menuItemBasicsSelection", "path"}, {"path", saveAs}};
    const json typingParameters = {{"targetContext", identifier}, {"characters", "ab"}};
    // The first action starts the application, which then stays.
    if (desktop->outcome("QxNv_Release_GetMenuItemReference", menuParameters) != "item: " + saveAs)
        fail("the menu action did not find the item");
    const auto applications = processesOfProgramFile(NAVOREL_APPLICATION);
    if (applications.size() != 1) fail("the application is not running once");
    const int application = applications.front();

    std::string running;  // the case and sample, for a failure's message
    const auto timed = [&](const std::string& action, const json& parameters, std::vector<double>& processor) {
        const double before = processorMilliseconds(application);
        const auto ran = desktop->run(action, parameters);
        processor.push_back(processorMilliseconds(application) - before);
        if (ran.status != 0) fail(action + " failed (" + running + "): " + ran.err);
        return ran.took.count();
    };
    const auto floor = [&](const std::vector<std::string>& arguments) {
        const auto ran = runProgram(arguments);
        if (ran.status != 0) fail(arguments[1] + " found nothing: " + ran.err);
        return ran.took.count();
    };
    const std::string pid = std::to_string(editor->pid());

    const std::vector<std::string> cases{"alone", std::to_string(options.processes) + " idle processes",
                                         std::to_string(options.windows) + " windows", "both"};
    std::map<std::string, Figures> figures;
    for (int round = 1; round <= options.rounds; ++round) {
        for (const auto& name : cases) {
            const bool processes = name != "alone" && name.find("windows") == std::string::npos;
            const bool windows = name != "alone" && name.find("processes") == std::string::npos;
            std::unique_ptr<IdleProcesses> idle;
            std::unique_ptr<ManyWindows> shown;
            if (processes) idle = std::make_unique<IdleProcesses>(options.processes);
            if (windows) shown = std::make_unique<ManyWindows>(self, options.windows);
            Figures& figure = figures[name];
            for (int sample = 0; sample < options.samples; ++sample) {
                running = name + ", round " + std::to_string(round) + ", sample " + std::to_string(sample + 1);
                figure.menu.push_back(timed("QxNv_Release_GetMenuItemReference", menuParameters, figure.menuProcessor));
                figure.typing.push_back(timed("QxNv_Release_SimulateTyping", typingParameters, figure.typingProcessor));
                figure.windowSearch.push_back(floor({self, "--search-class", "mousepad"}));
                figure.plainLookup.push_back(floor({self, "--plain-lookup", pid, "File", "Save As..."}));
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", round, options.rounds);
    }

    std::printf("| case | Get Menu Item ms | app CPU ms (mean) | Simulate Typing ms | app CPU ms (mean) | window search ms | plain lookup ms |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const Figures& alone = figures.at("alone");
    for (const auto& name : cases) {
        const Figures& figure = figures.at(name);
        std::printf("| %s | %.0f (%.2fx) | %.1f (%.1f) | %.0f (%.2fx) | %.1f (%.1f) | %.0f | %.0f |\n", name.c_str(),
                    median(figure.menu), median(figure.menu) / median(alone.menu), median(figure.menuProcessor),
                    mean(figure.menuProcessor), median(figure.typing), median(figure.typing) / median(alone.typing),
                    median(figure.typingProcessor), mean(figure.typingProcessor), median(figure.windowSearch),
                    median(figure.plainLookup));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = fs::canonical("/proc/self/exe").string();
    if (argc == 3 && std::string(argv[1]) == "--search-class") return windowSearch(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "--plain-lookup")
        return plainLookup(std::atoi(argv[2]), std::vector<std::string>(argv + 3, argv + argc));
    if (argc == 3 && std::string(argv[1]) == "--show-windows") return showWindows(std::atoi(argv[2]));
    try {
        return bench(self, parse(argc, argv));
    } catch (const BenchFailure& failure) {
        std::fprintf(stderr, "benchmark failed: %s\n", failure.what.c_str());
        return 1;
    }
}
