#include "Workspace/LiveWorkspace.h"

#include "Workspace/ProcessLauncher.h"
#include "Workspace/ProcessStat.h"

#include "TestSupport/Eventually.h"
#include "TestSupport/OwnProcesses.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/XvfbServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace navorel;

namespace {
std::optional<std::vector<std::string>> linesWhenWritten(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    const bool written = navorel::testing::eventually([&] {
        std::ifstream stream(file);
        std::stringstream text;
        text << stream.rdbuf();
        // The programs write their arguments, then a last line "end".
        lines.clear();
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return !lines.empty() && lines.back() == "end";
    });
    if (!written) return std::nullopt;
    lines.pop_back();
    return lines;
}

void writeFile(const std::filesystem::path& file, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    if (executable) std::filesystem::permissions(file, std::filesystem::perms(0755));
}

std::shared_ptr<RunningApplication> withPid(const std::vector<std::shared_ptr<RunningApplication>>& running, int pid) {
    for (const auto& application : running)
        if (application->processIdentifier() == pid) return application;
    return nullptr;
}

// A desktop of the test's own: a "chromium" that records its arguments
// and waits, and an xdg-open that records what it is asked to open.
class OwnDesktop : public ::testing::Test {
protected:
    OwnDesktop() {
        char pattern[] = "/tmp/navorel-workspace-XXXXXX";
        root = ::mkdtemp(pattern);
        writeFile(root / "bin/chromium",
                  "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } > \"$0.$$.args\"\n"
                  "sleep 30 &\nwait\n",
                  true);
        writeFile(root / "bin/xdg-open",
                  "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } >> \"$0.args\"\n", true);
        writeFile(root / "share/applications/chromium.desktop",
                  "[Desktop Entry]\nType=Application\nName=Chromium Web Browser\n"
                  "Exec=chromium --flag \"two words\" '$(touch " + (root / "pwned").string() + ")' %U\n");
        writeFile(root / "share/applications/chromium-headless.desktop",
                  "[Desktop Entry]\nType=Application\nName=Headless\nExec=chromium --headless=new\n");
        environment.set("XDG_DATA_HOME", (root / "share").string());
        environment.set("XDG_DATA_DIRS", (root / "none").string());
        environment.set("PATH", (root / "bin").string() + ":/usr/bin:/bin");
        environment.set("DISPLAY", std::nullopt);
    }

    ~OwnDesktop() override {
        for (int pid : launched) {
            const pid_t group = ::getpgid(pid);
            if (group > 1) ::kill(-group, SIGKILL);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A runtime that no entry names, for processes to run, and a launcher
    // that starts nothing: entries that start through it are tied to those
    // processes only as desktops tie them.
    void installRuntimeAndIdleLauncher() {
        std::filesystem::copy_file("/bin/sleep", root / "runtime");
        writeFile(root / "bin/launch", "#!/bin/sh\nexit 0\n", true);
    }

    int launch(const std::string& entry) {
        auto opened = workspace.openApplication(root / "share/applications" / entry);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().description);
        if (!opened) return -1;
        launched.push_back((*opened)->processIdentifier());
        return launched.back();
    }

    std::filesystem::path root;
    ScopedEnvironment environment;
    LiveWorkspace workspace;
    std::vector<int> launched;
};
} // namespace

// Opening an application that already runs brings that one forward, so
// these tests need a process list without other people's browsers in it.
TEST_F(OwnDesktop, LaunchesTheProgramWithItsArgumentsAsWrittenAndFindsItRunning) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    const int headless = launch("chromium-headless.desktop");
    const int pid = launch("chromium.desktop");
    ASSERT_GT(pid, 0);
    EXPECT_NE(pid, headless);

    const auto arguments = linesWhenWritten(root / ("bin/chromium." + std::to_string(pid) + ".args"));
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"--flag", "two words", "$(touch " + (root / "pwned").string() + ")"}));
    EXPECT_FALSE(std::filesystem::exists(root / "pwned"));

    const auto running = workspace.runningApplications();
    const auto browser = withPid(running, pid);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->bundleIdentifier(), "org.chromium.chromium");
    EXPECT_EQ(browser->localizedName(), "Chromium");
    EXPECT_EQ(browser->activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(browser->isFinishedLaunching());
    ASSERT_TRUE(withPid(running, headless));
    EXPECT_EQ(withPid(running, headless)->activationPolicy(), ActivationPolicy::accessory);
    // The script's own sleeping child is no application of its own.
    EXPECT_EQ(std::count_if(running.begin(), running.end(),
                            [&](const auto& application) { return ::getpgid(application->processIdentifier()) == ::getpgid(pid); }),
              1);
    // Looked for by identifier, the browsers are found as the whole list names them.
    const auto browsers =
        workspace.runningApplicationsMatching([](std::string_view identifier) { return identifier == "org.chromium.chromium"; });
    ASSERT_EQ(browsers.size(), 2u);
    EXPECT_EQ(browsers[0]->processIdentifier(), std::min(pid, headless));
    EXPECT_EQ(withPid(browsers, headless)->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(withPid(browsers, pid)->localizedName(), "Chromium");

    // Opening it again brings the running one forward instead of starting another.
    auto again = workspace.openApplication(root / "share/applications/chromium.desktop");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->processIdentifier(), pid);

    ::kill(-::getpgid(pid), SIGKILL);
    EXPECT_TRUE(navorel::testing::eventually([&] { return !browser->isFinishedLaunching(); }));
}

TEST_F(OwnDesktop, HandsAURLToXdgOpenAsOneArgument) {
    const std::string url = "https://example.com/a b?q=$(id)&x='y';ls";
    EXPECT_TRUE(workspace.openURL(url));
    EXPECT_EQ(linesWhenWritten(root / "bin/xdg-open.args"), std::vector<std::string>{url});

    std::filesystem::remove(root / "bin/xdg-open.args");
    for (const auto* notURL : {"--help", "-h", "", "example.com"}) EXPECT_FALSE(workspace.openURL(notURL)) << notURL;
    // xdg-open keeps a record of every start: once a later URL's record is
    // there, a start for a refused one would have left its own.
    const std::string later = "https://example.com/later";
    EXPECT_TRUE(workspace.openURL(later));
    EXPECT_EQ(linesWhenWritten(root / "bin/xdg-open.args"), std::vector<std::string>{later});
}

TEST_F(OwnDesktop, TheFrontmostApplicationOwnsTheActiveWindow) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    auto server = XvfbServer::start();
    if (!server) FAIL() << server.error();
    environment.set("DISPLAY", server->display());

    const int pid = launch("chromium.desktop");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(linesWhenWritten(root / ("bin/chromium." + std::to_string(pid) + ".args")));
    const auto browser = withPid(workspace.runningApplications(), pid);
    ASSERT_TRUE(browser);
    // With a display, an ordinary application has finished launching once it shows a window.
    EXPECT_FALSE(browser->isFinishedLaunching());
    EXPECT_FALSE(browser->activate());
    EXPECT_EQ(workspace.frontmostApplication(), nullptr);

    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display);
    auto windowOf = [&](long owner) {
        const Window window = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&owner), 1);
        XMapWindow(display, window);
        return window;
    };
    auto makeActive = [&](Window window) {
        XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
        XSync(display, False);
    };
    const Window browserWindow = windowOf(pid);
    const Window ownWindow = windowOf(::getpid());
    makeActive(browserWindow);

    EXPECT_TRUE(browser->isFinishedLaunching());
    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->processIdentifier(), pid);
    EXPECT_EQ(front->bundleIdentifier(), "org.chromium.chromium");

    // Without a window manager, activation raises and focuses the window itself.
    EXPECT_TRUE(browser->activate());
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    EXPECT_EQ(focus, browserWindow);

    // A process that runs no installed application is in front without an identifier.
    makeActive(ownWindow);
    const auto self = workspace.frontmostApplication();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->processIdentifier(), ::getpid());
    EXPECT_EQ(self->bundleIdentifier(), std::nullopt);
    EXPECT_TRUE(self->localizedName());
    XCloseDisplay(display);
}

TEST_F(OwnDesktop, ARunningProgramIsNamedByTheEntryThatFitsItsArgumentsAndScript) {
    // An editor with a second entry that opens its settings, listed first in
    // id order; an interpreter with an entry of its own, and a script that
    // it runs with one.
    writeFile(root / "bin/editor", "#!/bin/sh\nsleep 30 &\nwait\n", true);
    writeFile(root / "share/applications/org.example.editor-settings.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor Settings\nExec=editor --preferences\n");
    writeFile(root / "share/applications/org.example.editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");
    writeFile(root / "share/tool.py", "import time\ntime.sleep(30)\n");
    writeFile(root / "share/applications/interpreter.desktop",
              "[Desktop Entry]\nType=Application\nName=Interpreter\nExec=python3\n");
    writeFile(root / "share/applications/org.example.tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=python3 " + (root / "share/tool.py").string() + "\n");

    const int editor = launch("org.example.editor.desktop");
    const int settings = launch("org.example.editor-settings.desktop");
    const int tool = launch("org.example.tool.desktop");
    ASSERT_GT(editor, 0);
    ASSERT_GT(settings, 0);
    ASSERT_GT(tool, 0);
    ASSERT_NE(editor, settings);

    struct Case {
        int pid;
        const char* identifier;
    };
    std::vector<std::shared_ptr<RunningApplication>> running;
    // A launched process shows what it runs once it has started it.
    ASSERT_TRUE(navorel::testing::eventually([&] {
        running = workspace.runningApplications();
        return withPid(running, editor) && withPid(running, settings) && withPid(running, tool);
    }));
    for (const auto& [pid, identifier] : {Case{editor, "org.example.editor"}, Case{settings, "org.example.editor-settings"},
                                          Case{tool, "org.example.tool"}}) {
        EXPECT_EQ(withPid(running, pid)->bundleIdentifier(), identifier) << identifier;
        // Looked for by identifier, each is found as the whole list names it, and only it.
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == identifier; });
        ASSERT_TRUE(withPid(found, pid)) << identifier;
        EXPECT_EQ(withPid(found, pid)->localizedName(), withPid(running, pid)->localizedName());
        for (const auto& other : found) EXPECT_EQ(other->bundleIdentifier(), identifier);
    }

    // Naming either again brings the one that runs forward.
    for (const auto& [entry, pid] : {std::pair{"org.example.editor.desktop", editor}, std::pair{"org.example.tool.desktop", tool}}) {
        auto again = workspace.openApplication(root / "share/applications" / entry);
        ASSERT_TRUE(again) << entry;
        EXPECT_EQ((*again)->processIdentifier(), pid) << entry;
    }
}

// A program installed and started while the application runs is found by
// the first look after its start, however recently the workspace looked.
TEST_F(OwnDesktop, AProgramInstalledAfterALookIsFoundAsSoonAsItRuns) {
    const auto isLate = [](std::string_view identifier) { return identifier == "org.example.late"; };
    ASSERT_TRUE(workspace.runningApplicationsMatching(isLate).empty());

    writeFile(root / "bin/late", "#!/bin/sh\nsleep 30 &\nwait\n", true);
    writeFile(root / "share/applications/org.example.late.desktop",
              "[Desktop Entry]\nType=Application\nName=Late\nExec=late\n");
    // Answered once the process runs the program.
    const auto pid = launchDetached(root / "bin/late", {"late"});
    ASSERT_TRUE(pid) << pid.error();
    launched.push_back(*pid);

    const auto found = workspace.runningApplicationsMatching(isLate);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->processIdentifier(), *pid);
    EXPECT_EQ(found.front()->localizedName(), "Late");
}

// Looks keep what they read of a process, but a process that has run for a
// while and then execs an entry's program is found running it.
TEST_F(OwnDesktop, AProcessThatBecomesAProgramLongAfterItStartedIsFoundAsIt) {
    std::filesystem::copy_file("/bin/sleep", root / "bin/editor");
    writeFile(root / "share/applications/org.example.editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor 30\n");
    writeFile(root / "bin/become-editor",
              "#!/bin/sh\nwhile [ ! -e \"$0.go\" ]; do sleep 0.1; done\nexec " + (root / "bin/editor").string() + " 30\n", true);
    const auto pid = launchDetached(root / "bin/become-editor", {"become-editor"});
    ASSERT_TRUE(pid) << pid.error();
    launched.push_back(*pid);
    const auto isEditor = [](std::string_view identifier) { return identifier == "org.example.editor"; };

    // Looked at for longer than a process counts as new.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(workspace.runningApplicationsMatching(isEditor).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    writeFile(root / "bin/become-editor.go", "");
    EXPECT_TRUE(navorel::testing::eventually([&] {
        const auto found = workspace.runningApplicationsMatching(isEditor);
        return found.size() == 1 && found.front()->processIdentifier() == *pid;
    }));
}

// People start programs otherwise than their entries do: without the fixed
// arguments an entry gives, or with others. The arguments only choose among
// the entries of one program; they never leave a program without its entry.
TEST_F(OwnDesktop, AProgramStartedWithoutItsEntrysFixedArgumentsIsNamedByThatEntry) {
    const auto recorder = root / "share/recorder.py";
    writeFile(recorder, "import time\ntime.sleep(30)\n");
    writeFile(root / "share/applications/org.example.recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=/usr/bin/python3 " + recorder.string() +
                  " --record " + (root / "recorded.txt").string() + " %U\n");
    writeFile(root / "bin/viewer", "#!/bin/sh\nsleep 30 &\nwait\n", true);
    writeFile(root / "share/applications/org.example.viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --profile fixed\n");
    writeFile(root / "bin/editor", "#!/bin/sh\nsleep 30 &\nwait\n", true);
    writeFile(root / "share/applications/org.example.editor-settings.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor Settings\nExec=editor --preferences\n");
    writeFile(root / "share/applications/org.example.editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");

    struct Case {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        const char* identifier;
        int pid = 0;
    };
    std::vector<Case> cases{
        {"/usr/bin/python3", {"python3", recorder.string()}, "org.example.recorder"},
        {"/usr/bin/python3", {"python3", recorder.string(), "--record", (root / "other.txt").string()}, "org.example.recorder"},
        {root / "bin/viewer", {"viewer"}, "org.example.viewer"},
        {root / "bin/viewer", {"viewer", "--profile", "other"}, "org.example.viewer"},
        // Where another entry of the program fits better, that one names it.
        {root / "bin/editor", {"editor"}, "org.example.editor"},
        {root / "bin/editor", {"editor", "--preferences"}, "org.example.editor-settings"},
    };
    for (auto& started : cases) {
        const auto pid = launchDetached(started.program, started.arguments);
        ASSERT_TRUE(pid) << pid.error();
        started.pid = *pid;
        launched.push_back(*pid);
    }

    std::vector<std::shared_ptr<RunningApplication>> running;
    // A started process shows what it runs once it has started it.
    ASSERT_TRUE(navorel::testing::eventually([&] {
        running = workspace.runningApplications();
        return std::ranges::all_of(cases, [&](const Case& started) { return withPid(running, started.pid) != nullptr; });
    }));
    for (const auto& [program, arguments, identifier, pid] : cases) {
        const std::string startedAs = ::testing::PrintToString(arguments);
        EXPECT_EQ(withPid(running, pid)->bundleIdentifier(), identifier) << startedAs;
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == identifier; });
        EXPECT_TRUE(withPid(found, pid)) << startedAs;
    }
}

// An interpreter runs many programs: a script started by another process of
// the same interpreter is an application of its own, where a process of the
// same script (a forked worker) is that script's helper.
TEST_F(OwnDesktop, AScriptStartedByAnotherProcessOfItsInterpreterIsAnApplication) {
    // Each writes "<what> <pid>" lines and a last line "end" once all it
    // started runs.
    const auto pids = root / "pids";
    std::filesystem::create_directories(pids);
    writeFile(root / "share/tool.py",
              "import os, sys, time\n"
              "worker = os.fork()\n"
              "if worker == 0:\n"
              "    time.sleep(30)\n"
              "    sys.exit(0)\n"
              "with open(sys.argv[1], 'w') as out:\n"
              "    out.write('tool %d\\nworker %d\\nend\\n' % (os.getpid(), worker))\n"
              "time.sleep(30)\n");
    writeFile(root / "bin/job.sh", "#!/bin/bash\necho \"job $$\" > \"$1\"\necho end >> \"$1\"\nsleep 30\n", true);
    writeFile(root / "share/launcher.py",
              "import subprocess, sys\n"
              "root = sys.argv[1]\n"
              "tool = subprocess.Popen([sys.executable, root + '/share/tool.py', root + '/pids/tool'])\n"
              "shell = subprocess.Popen(['/bin/bash', '-c', root + '/bin/job.sh ' + root + '/pids/job; true'])\n"
              "with open(root + '/pids/launcher', 'w') as out:\n"
              "    out.write('shell %d\\nend\\n' % shell.pid)\n"
              "tool.wait()\n");
    writeFile(root / "share/applications/org.example.launcher.desktop",
              "[Desktop Entry]\nType=Application\nName=Launcher\nExec=python3 " + (root / "share/launcher.py").string() +
                  " " + root.string() + "\n");
    writeFile(root / "share/applications/org.example.tool.desktop",
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=python3 " + (root / "share/tool.py").string() + "\n");
    writeFile(root / "share/applications/org.example.job.desktop",
              "[Desktop Entry]\nType=Application\nName=Job\nExec=" + (root / "bin/job.sh").string() + "\n");

    const int launcher = launch("org.example.launcher.desktop");
    ASSERT_GT(launcher, 0);
    std::map<std::string, int> started;
    for (const char* file : {"launcher", "tool", "job"}) {
        const auto lines = linesWhenWritten(pids / file);
        ASSERT_TRUE(lines) << file << " never started";
        for (const auto& line : *lines) {
            std::istringstream words(line);
            std::string what;
            int pid = 0;
            words >> what >> pid;
            started[what] = pid;
        }
    }

    struct Case {
        const char* process;
        std::optional<std::string> identifier;  // none: no application of its own
    };
    const Case cases[] = {
        {"tool", "org.example.tool"},   // a Python program started by a Python program
        {"worker", std::nullopt},       // a second process of that program
        {"job", "org.example.job"},     // a bash script started by a bash shell
        {"shell", std::nullopt},        // a shell that runs no program of an entry
    };
    const auto running = workspace.runningApplications();
    ASSERT_TRUE(withPid(running, launcher));
    EXPECT_EQ(withPid(running, launcher)->bundleIdentifier(), "org.example.launcher");
    for (const auto& [process, identifier] : cases) {
        const int pid = started.at(process);
        ASSERT_GT(pid, 0) << process;
        const auto application = withPid(running, pid);
        EXPECT_EQ(application ? application->bundleIdentifier() : std::nullopt, identifier) << process;
        if (!identifier) continue;
        // Looked for by identifier, it is found as the whole list names it.
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == *identifier; });
        ASSERT_EQ(found.size(), 1u) << process;
        EXPECT_EQ(found.front()->processIdentifier(), pid) << process;
    }
}

// Programs of one file name in different folders are different programs: a
// process is an entry's only when it runs that very file, whichever order
// the entries' ids come in and however the process names the file.
TEST_F(OwnDesktop, AProcessIsTheEntryOfTheVeryFileItRunsNeverOfOneWithTheSameName) {
    const std::string sleeps = "import time\ntime.sleep(30)\n";
    for (const char* folder : {"a", "b", "c", "d", "e", "workflows", "apps"})
        writeFile(root / folder / (std::string(folder) == "workflows" || std::string(folder) == "apps" ? "big.py" : "prog.py"),
                  sleeps);
    for (const char* folder : {"bin", "other"}) {
        std::filesystem::create_directories(root / folder);
        std::filesystem::copy_file("/bin/sleep", root / folder / "tool");
    }
    const auto entry = [&](const std::string& id, const std::string& exec, const std::string& extra = "") {
        writeFile(root / "share/applications" / (id + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec + "\n" + extra);
    };
    entry("h6.a", "python3 " + (root / "a/prog.py").string());
    // Its script is missing; its id comes before the others'.
    entry("h6.a-missing", "python3 " + (root / "missing/prog.py").string());
    entry("h6.b", "python3 " + (root / "b/prog.py").string());
    entry("h6.c", "python3 " + (root / "c/prog.py").string());
    entry("h6.d", "python3 prog.py", "Path=" + (root / "d").string() + "\n");
    entry("h6.big", "python3 " + (root / "apps/big.py").string());
    entry("h6.tool", "tool 30");

    struct Case {
        const char* started;
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::filesystem::path folder;
        std::optional<std::string> identifier;  // none: no application
        int pid = 0;
    };
    std::vector<Case> cases{
        {"b by its path", "/usr/bin/python3", {"python3", (root / "b/prog.py").string()}, "/", "h6.b"},
        {"a from its folder", "/usr/bin/python3", {"python3", "prog.py"}, root / "a", "h6.a"},
        {"c by a roundabout path", "/usr/bin/python3", {"python3", "../c/./prog.py"}, root / "a", "h6.c"},
        {"the entry's relative script", "/usr/bin/python3", {"python3", "prog.py"}, root / "d", "h6.d"},
        {"a prog.py of no entry", "/usr/bin/python3", {"python3", "prog.py"}, root / "e", std::nullopt},
        {"a workflow named like a program", "/usr/bin/python3", {"python3", (root / "workflows/big.py").string()}, "/",
         std::nullopt},
        {"the entry's command", root / "bin/tool", {"tool", "30"}, "/", "h6.tool"},
        {"a command of the same name", root / "other/tool", {"tool", "30"}, "/", std::nullopt},
    };
    for (auto& started : cases) {
        const auto pid = launchDetached(started.program, started.arguments, started.folder);
        ASSERT_TRUE(pid) << started.started << ": " << pid.error();
        started.pid = *pid;
        launched.push_back(*pid);
    }
    // A started process shows what it runs once it has started it: the
    // ones named by an entry are looked for until they are found.
    std::vector<std::shared_ptr<RunningApplication>> running;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        running = workspace.runningApplications();
        return std::ranges::all_of(cases, [&](const Case& c) { return !c.identifier || withPid(running, c.pid); });
    }));
    for (const auto& started : cases) {
        const auto application = withPid(running, started.pid);
        EXPECT_EQ(application ? application->bundleIdentifier() : std::nullopt, started.identifier) << started.started;
    }
    for (const char* identifier : {"h6.a", "h6.a-missing", "h6.b", "h6.c", "h6.d", "h6.big", "h6.tool"}) {
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == identifier; });
        std::vector<int> expected;
        for (const auto& started : cases)
            if (started.identifier == identifier) expected.push_back(started.pid);
        std::vector<int> pids;
        for (const auto& application : found) pids.push_back(application->processIdentifier());
        EXPECT_EQ(pids, expected) << identifier;
    }
}

// Two entries that run one file (one through a link) are both running while
// a process runs it, whichever names it; an entry whose fixed arguments the
// process was not given is not.
TEST_F(OwnDesktop, AProcessRunsTheProgramOfEveryEntryOfItsFileThatItsArgumentsFit) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    writeFile(root / "bin/editor", "#!/bin/sh\nsleep 30 &\nwait\n", true);
    std::filesystem::create_symlink(root / "bin/editor", root / "linked-editor");
    writeFile(root / "share/applications/org.example.editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");
    writeFile(root / "share/applications/org.example.linked-editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Linked Editor\nExec=" + (root / "linked-editor").string() + "\n");
    writeFile(root / "share/applications/org.example.editor-settings.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor Settings\nExec=editor --preferences\n");
    const auto pid = launchDetached(root / "bin/editor", {"editor"});
    ASSERT_TRUE(pid) << pid.error();
    launched.push_back(*pid);

    struct Case {
        const char* identifier;
        std::optional<std::string> name;  // none: not running
    };
    for (const auto& [identifier, name] : {Case{"org.example.editor", "Editor"}, Case{"org.example.linked-editor", "Linked Editor"},
                                           Case{"org.example.editor-settings", std::nullopt}}) {
        std::vector<std::shared_ptr<RunningApplication>> found;
        const bool runs = navorel::testing::eventually([&] {
            found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == identifier; });
            return !found.empty();
        }, std::chrono::seconds(name ? 20 : 1));
        EXPECT_EQ(runs, name.has_value()) << identifier;
        if (!runs || !name) continue;
        ASSERT_EQ(found.size(), 1u) << identifier;
        EXPECT_EQ(found.front()->processIdentifier(), *pid);
        // Found by the entry asked for, it is named as that entry.
        EXPECT_EQ(found.front()->bundleIdentifier(), identifier);
        EXPECT_EQ(found.front()->localizedName(), name);
    }
    // In the whole list, the entry first in id order among those that fit best names it.
    EXPECT_EQ(withPid(workspace.runningApplications(), *pid)->bundleIdentifier(), "org.example.editor");
}

namespace {
// A window of `pid` on the display with the marks desktops read.
Window showWindow(Display* display, long pid, const std::string& wmClass, const std::string& applicationID = "",
                  const std::string& desktopFile = "") {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const auto text = [&](const char* name, const std::string& value, Atom type) {
        if (value.empty()) return;
        XChangeProperty(display, window, XInternAtom(display, name, False), type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    };
    text("WM_CLASS", wmClass, XA_STRING);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    text("_GTK_APPLICATION_ID", applicationID, utf8);
    text("_KDE_NET_WM_DESKTOP_FILE", desktopFile, utf8);
    XMapWindow(display, window);
    return window;
}
} // namespace

// Programs that run through a launcher or a runtime run another file than
// their entry names: their processes are tied to the entry as desktops tie
// them, by their windows and by the mark a launcher left in their environment.
TEST_F(OwnDesktop, WindowsAndLaunchersTieProcessesToEntriesAsDesktopsDo) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    auto server = XvfbServer::start();
    if (!server) FAIL() << server.error();
    environment.set("DISPLAY", server->display());
    // Every process runs one runtime, which no entry names.
    installRuntimeAndIdleLauncher();
    const auto entry = [&](const std::string& id, const std::string& extra = "") {
        writeFile(root / "share/applications" / (id + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=launch " + id + "\n" + extra);
        return root / "share/applications" / (id + ".desktop");
    };
    entry("org.example.suite-writer", "StartupWMClass=Suite-Writer\n");
    entry("org.example.gtkapp");
    entry("org.example.kdeapp");
    entry("featherpad");
    const auto launchedEntry = entry("org.example.launched");
    // What a launched program starts carries the launcher's mark with the
    // launched program's process id.
    writeFile(root / "bin/starts-a-child", "#!/bin/sh\n" + (root / "runtime").string() + " 30 &\necho $! > \"$1\"\nwait\n", true);

    const auto start = [&](const std::filesystem::path& entryFile = {}) {
        const auto pid = launchDetached(root / "runtime", {"runtime", "30"}, {}, entryFile);
        EXPECT_TRUE(pid) << pid.error();
        launched.push_back(pid.value_or(-1));
        return pid.value_or(-1);
    };
    const int writer = start();
    const int gtkApp = start();
    const int kdeApp = start();
    const int featherpad = start();
    const int terminal = start();
    const int marked = start(launchedEntry);
    const auto parent = launchDetached(root / "bin/starts-a-child", {"starts-a-child", (root / "child").string()}, {}, launchedEntry);
    ASSERT_TRUE(parent) << parent.error();
    launched.push_back(*parent);
    std::optional<int> child;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        std::ifstream file(root / "child");
        int pid = 0;
        if (file >> pid) child = pid;
        return child.has_value();
    }));

    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_TRUE(display);
    showWindow(display, writer, std::string("suite\0Suite-Writer", 18));
    showWindow(display, gtkApp, std::string("gtkapp\0Gtkapp", 13), "org.example.gtkapp");
    showWindow(display, kdeApp, std::string("kdeapp\0kdeapp", 13), "", "org.example.kdeapp");
    showWindow(display, featherpad, std::string("featherpad\0FeatherPad", 21));
    showWindow(display, terminal, std::string("xterm\0XTerm", 11));
    XSync(display, False);

    struct Case {
        const char* what;
        int pid;
        std::optional<std::string> identifier;
    };
    const Case cases[] = {
        {"WM_CLASS as the entry's StartupWMClass", writer, "org.example.suite-writer"},
        {"a GTK application id", gtkApp, "org.example.gtkapp"},
        {"a KDE desktop-file property", kdeApp, "org.example.kdeapp"},
        {"WM_CLASS as the desktop-file id", featherpad, "featherpad"},
        {"a window no entry claims", terminal, std::nullopt},
        {"the launcher's mark", marked, "org.example.launched"},
        {"the launched script's own mark", *parent, "org.example.launched"},
        {"a mark inherited from it", *child, std::nullopt},
    };
    std::vector<std::shared_ptr<RunningApplication>> running;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        running = workspace.runningApplications();
        return std::ranges::all_of(cases, [&](const Case& c) { return !c.identifier || withPid(running, c.pid); });
    }));
    for (const auto& [what, pid, identifier] : cases) {
        const auto application = withPid(running, pid);
        EXPECT_EQ(application ? application->bundleIdentifier() : std::nullopt, identifier) << what;
        if (!identifier) continue;
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == *identifier; });
        EXPECT_TRUE(withPid(found, pid)) << what;
    }
    XCloseDisplay(display);
}

// The workspace keeps what it read of each window from one look to the
// next: a window that names another program later, and one that ends, are
// read as they are now.
TEST_F(OwnDesktop, AWindowIsReadAsItIsNowAfterItChangedItsMarksOrEnded) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    auto server = XvfbServer::start();
    if (!server) FAIL() << server.error();
    environment.set("DISPLAY", server->display());
    installRuntimeAndIdleLauncher();
    for (const std::string id : {"featherpad", "geany"})
        writeFile(root / "share/applications" / (id + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=launch " + id + "\n");
    const auto pid = launchDetached(root / "runtime", {"runtime", "30"});
    ASSERT_TRUE(pid) << pid.error();
    launched.push_back(*pid);
    const auto shownAs = [&](const std::string& identifier) {
        const auto found = workspace.runningApplicationsMatching([&](std::string_view named) { return named == identifier; });
        return found.size() == 1 && found.front()->processIdentifier() == *pid;
    };

    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_TRUE(display);
    const Window window = showWindow(display, *pid, std::string("featherpad\0FeatherPad", 21));
    XSync(display, False);
    ASSERT_TRUE(navorel::testing::eventually([&] { return shownAs("featherpad"); }));
    const auto application = workspace.runningApplicationsMatching([](std::string_view) { return true; });
    ASSERT_TRUE(withPid(application, *pid));
    EXPECT_TRUE(withPid(application, *pid)->isFinishedLaunching());

    const std::string geany("geany\0Geany", 12);
    XChangeProperty(display, window, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(geany.data()), static_cast<int>(geany.size()));
    XSync(display, False);
    EXPECT_TRUE(shownAs("geany"));
    EXPECT_FALSE(shownAs("featherpad"));

    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_FALSE(shownAs("geany"));
    EXPECT_FALSE(withPid(application, *pid)->isFinishedLaunching());
    XCloseDisplay(display);
}

// A launcher may start its program and end at once: what it started is the
// entry's program until it ends, and is never started again meanwhile.
TEST_F(OwnDesktop, WhatALauncherStartedAndLeftIsItsEntrysProgram) {
    NAVOREL_NEEDS_OWN_PROCESSES();
    std::filesystem::copy_file("/bin/sleep", root / "runtime");
    writeFile(root / "bin/hand-over", "#!/bin/sh\n" + (root / "runtime").string() + " 30 &\necho $! > \"$0.child\"\n", true);
    writeFile(root / "share/applications/org.example.handover.desktop",
              "[Desktop Entry]\nType=Application\nName=Hand Over\nExec=hand-over\n");
    const int launcher = launch("org.example.handover.desktop");
    ASSERT_GT(launcher, 0);
    std::optional<int> child;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        std::ifstream file(root / "bin/hand-over.child");
        int pid = 0;
        if (file >> pid) child = pid;
        const auto state = readProcessStat(launcher);
        return child.has_value() && (!state || state->hasEnded());
    }));
    launched.push_back(*child);
    // Another runtime of no entry's is not taken for it.
    const auto stranger = launchDetached(root / "runtime", {"runtime", "30"});
    ASSERT_TRUE(stranger) << stranger.error();
    launched.push_back(*stranger);

    const auto isHandOver = [](std::string_view named) { return named == "org.example.handover"; };
    const auto found = workspace.runningApplicationsMatching(isHandOver);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front()->processIdentifier(), *child);
    auto again = workspace.openApplication(root / "share/applications/org.example.handover.desktop");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->processIdentifier(), *child);

    ::kill(*child, SIGKILL);
    EXPECT_TRUE(navorel::testing::eventually([&] { return workspace.runningApplicationsMatching(isHandOver).empty(); }));
}
