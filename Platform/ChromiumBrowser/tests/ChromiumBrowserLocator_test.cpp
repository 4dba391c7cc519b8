/*
 * Checks how Chromium-family browsers are found on a machine and how one is chosen, refused or
 * started. Each test builds a FixtureMachine with executables, commands, processes, profile locks,
 * active-port files and a set of answering ports, then hands machine.host() to a
 * ChromiumBrowserLocator. ChromiumBrowserAccess wraps that locator and a launch callback; most
 * tests pass a callback that records the LaunchRequest and returns a made-up endpoint, so no
 * browser starts. The expected ports and folders are worked out from those fixture inputs, so a
 * change in how processes are read or an instance is picked shows up as a wrong port, path or
 * message.
 */
#include "ChromiumBrowser/ChromiumBrowserAccess.h"
#include "ChromiumBrowser/ChromiumBrowserLocator.h"
#include "support/FixtureMachine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

using namespace navorel;
namespace fs = std::filesystem;

namespace {

// Dereferences the lookup unchecked, so only identifiers the kind table recognises may be passed.
const ChromiumBrowserKind& kind(std::string_view bundleIdentifier) { return *chromiumBrowserKind(bundleIdentifier); }

} // namespace

// Three steps on one locator: with nothing installed no executable is found; with only the install
// location present it is returned; once a command is also on the path, the command wins.
TEST(ChromiumBrowserLocator, FindsTheExecutableOnPathBeforeTheUsualInstallLocations) {
    FixtureMachine machine;
    ChromiumBrowserLocator locator(machine.host());
    EXPECT_FALSE(locator.executable(kind("com.google.chrome")));

    const auto installed = machine.installExecutable("/opt/google/chrome/chrome");
    EXPECT_EQ(locator.executable(kind("com.google.chrome")), installed);

    const auto command = machine.installCommand("google-chrome-stable");
    EXPECT_EQ(locator.executable(kind("com.google.chrome")), command);
}

// The second argument false installs the chromium file without execute permission, so that kind
// finds nothing while the Vivaldi binary beside it is found.
TEST(ChromiumBrowserLocator, IgnoresFilesThatAreNotExecutable) {
    FixtureMachine machine;
    machine.installExecutable("/usr/lib/chromium/chromium", false);
    machine.installExecutable("/opt/vivaldi/vivaldi-bin");
    ChromiumBrowserLocator locator(machine.host());
    EXPECT_FALSE(locator.executable(kind("org.chromium.chromium")));
    EXPECT_TRUE(locator.executable(kind("com.vivaldi.vivaldi")));
}

// Of the six processes only 100 counts for Chromium: 101 and 102 are helpers marked by --type=,
// 103 is a Chrome binary (counted for com.google.chrome instead), 104 is a shell that merely has
// "chromium" as an argument, and 105 runs from a different folder. The profile comes from 100's
// --user-data-dir switch.
TEST(ChromiumBrowserLocator, FindsOnlyTheMainBrowserProcessOfTheKind) {
    FixtureMachine machine;
    const fs::path profile = machine.root() / "profile";
    machine.addProcess(100, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--user-data-dir=" + profile.string()});
    machine.addProcess(101, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--type=renderer"});
    machine.addProcess(102, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--type=zygote"});
    machine.addProcess(103, "/opt/google/chrome/chrome", {"/opt/google/chrome/chrome"});
    machine.addProcess(104, "/usr/bin/bash", {"bash", "chromium"});
    machine.addProcess(105, "/usr/lib/chromium-evil/chromium", {"/usr/lib/chromium-evil/chromium"});
    ChromiumBrowserLocator locator(machine.host());

    const auto running = locator.running(kind("org.chromium.chromium"));
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].pid, 100);
    EXPECT_EQ(running[0].userDataDir, profile);
    EXPECT_EQ(locator.running(kind("com.google.chrome")).size(), 1u);
    EXPECT_TRUE(locator.running(kind("com.brave.browser")).empty());
}

TEST(ChromiumBrowserLocator, FindsTheProfileOfABrowserWhoseTitleWasRewritten) {
    // Chromium joins its arguments with spaces in its process title; the
    // profile is the folder its lock names it in, whatever spaces its path has.
    struct Case {
        // Labels the case in the trace output so a failure names the title that broke.
        const char* name;
        std::string titleTail;       // after "--user-data-dir=" ("@" is the fixture root); empty: no switch
        std::string lockedFolder;    // relative to the fixture root
        std::string openFile;        // relative to the fixture root; empty: none
        // Empty when no other process holds a competing lock; otherwise locked by process 777,
        // which the locator must not take for 100's profile.
        std::string decoyFolder;     // a folder the title could also mean, locked by another process
    };
    // In the second case the title could mean work/a or work/a b; only work/a b is locked by 100,
    // so it is chosen. The third resolves a relative path against the working folder cwd, and the
    // fourth has no switch at all, leaving the open file under the profile (descriptor 40) as the
    // only clue.
    const std::vector<Case> cases{
        {"spaces and a switch after it", "@/my profile --x/a b --remote-debugging-port=0 about:blank",
         "my profile --x/a b", "", ""},
        {"a shorter folder of another browser", "@/work/a b --no-first-run", "work/a b", "", "work/a"},
        {"relative to the working folder", "profiles/p q --no-first-run", "cwd/profiles/p q", "", ""},
        {"the switch cut off the title", "", "cut off/profile", "cut off/profile/Default/Cookies", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureMachine machine;
        const std::string root = machine.root().string();
        std::string tail = c.titleTail;
        // Only the first "@" is replaced; each tail here has at most one.
        if (auto at = tail.find('@'); at != std::string::npos) tail.replace(at, 1, root);
        const std::string common = "/usr/lib/chromium/chromium --show-component-extension-options --load-extension";
        const std::string title = common + (tail.empty() ? "" : " --user-data-dir=" + tail);
        machine.addRewrittenProcess(100, "/usr/lib/chromium/chromium", title);
        machine.setWorkingFolder(100, machine.root() / "cwd");
        machine.lockProfile(machine.root() / c.lockedFolder, 100);
        if (!c.openFile.empty()) machine.addOpenFile(100, 40, machine.root() / c.openFile);
        if (!c.decoyFolder.empty()) machine.lockProfile(machine.root() / c.decoyFolder, 777);
        // Its helpers carry --type= inside their one line.
        machine.addRewrittenProcess(101, "/usr/lib/chromium/chromium",
                                    "/usr/lib/chromium/chromium --type=zygote --no-sandbox " +
                                        (tail.empty() ? "" : "--user-data-dir=" + tail));

        // Process 101 carries --type= in its single line and is dropped, so exactly one instance
        // remains.
        const auto running = ChromiumBrowserLocator(machine.host()).running(kind("org.chromium.chromium"));
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running[0].pid, 100);
        EXPECT_EQ(running[0].userDataDir, machine.root() / c.lockedFolder);
    }
}

// The executable path carries the " (deleted)" suffix, yet the process still counts as Edge.
TEST(ChromiumBrowserLocator, RecognisesABrowserStillRunningOnItsDeletedBinary) {
    FixtureMachine machine;
    machine.addProcess(200, "/opt/microsoft/msedge/msedge (deleted)", {"/opt/microsoft/msedge/msedge"});
    ChromiumBrowserLocator locator(machine.host());
    EXPECT_EQ(locator.running(kind("com.microsoft.edgemac")).size(), 1u);
}

// The switch is absent, so the folder comes from the process's environment: CHROME_CONFIG_HOME
// beats XDG_CONFIG_HOME, which beats HOME/.config, and an empty environment falls back to the
// fixture's own home.
TEST(ChromiumBrowserLocator, TakesTheDefaultUserDataFolderFromTheBrowsersOwnEnvironment) {
    struct Case {
        std::vector<std::string> environment;
        std::string expected;  // relative to the fixture root
    };
    const std::vector<Case> cases{
        {{"XDG_CONFIG_HOME=@/cfg", "HOME=@/elsewhere"}, "cfg/google-chrome"},
        {{"CHROME_CONFIG_HOME=@/chrome-cfg", "XDG_CONFIG_HOME=@/cfg"}, "chrome-cfg/google-chrome"},
        {{"HOME=@/elsewhere"}, "elsewhere/.config/google-chrome"},
        {{}, "home/.config/google-chrome"},  // unreadable environment: ours
    };
    for (const auto& c : cases) {
        FixtureMachine machine;
        std::vector<std::string> environment;
        for (auto entry : c.environment) {
            // Every listed entry contains "@", which becomes the fixture root.
            entry.replace(entry.find('@'), 1, machine.root().string());
            environment.push_back(entry);
        }
        machine.addProcess(300, "/opt/google/chrome/chrome", {"/opt/google/chrome/chrome"}, environment);
        const auto running = ChromiumBrowserLocator(machine.host()).running(kind("com.google.chrome"));
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running[0].userDataDir, machine.root() / c.expected) << c.expected;
    }
}

// Both browsers have active-port files, but only 9333 is in the host's answering set, so the live
// profile's process gets an endpoint, with the fixture's browser path, and the stale one is listed
// without one.
TEST(ChromiumBrowserLocator, KeepsOnlyAnActivePortThatAnswers) {
    FixtureMachine machine;
    const fs::path live = machine.root() / "live";
    const fs::path stale = machine.root() / "stale";
    machine.writeActivePort(live, 9333);
    machine.writeActivePort(stale, 9444);
    machine.addProcess(400, "/opt/brave.com/brave/brave", {"brave", "--user-data-dir=" + live.string()});
    machine.addProcess(401, "/opt/brave.com/brave/brave", {"brave", "--user-data-dir=" + stale.string()});
    const auto running = ChromiumBrowserLocator(machine.host({9333})).running(kind("com.brave.browser"));
    ASSERT_EQ(running.size(), 2u);
    ASSERT_TRUE(running[0].endpoint);
    EXPECT_EQ(running[0].endpoint->port, 9333);
    EXPECT_EQ(running[0].endpoint->browserPath, "/devtools/browser/fixture");
    EXPECT_FALSE(running[1].endpoint);
}

// Uses a real socket rather than the fixture: before listen() a connection is refused, after it
// the same port answers.
TEST(ChromiumBrowserLocator, ALoopbackPortNobodyListensOnDoesNotAnswer) {
    // Bound but not listening: connections to it are refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Port zero lets the system choose a free port, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const unsigned short port = ntohs(address.sin_port);
    EXPECT_FALSE(loopbackPortAnswers({port, "/devtools/browser/x"}));
    ASSERT_EQ(listen(fd, 1), 0);
    EXPECT_TRUE(loopbackPortAnswers({port, "/devtools/browser/x"}));
    close(fd);
}

// Each row fixes whether the command is installed, whether a process runs on the profile and
// whether its port answers, then checks the chosen outcome. A running browser whose port answers
// is used even when the command is missing; a running one with a dead port is refused rather than
// started beside it; only an installed, stopped browser is launched, giving the callback's port
// 9777. Errors carry the display name "Vivaldi".
TEST(ChromiumBrowserAccess, DecidesBetweenConnectingRefusingAndStarting) {
    struct Case {
        const char* name;
        bool installed;
        bool running;
        bool portAnswers;
        std::optional<BrowserAccessError::Kind> error;
        bool launches;
    };
    const std::vector<Case> cases{
        {"running with a port", true, true, true, std::nullopt, false},
        {"running with a stale port file", true, true, false, BrowserAccessError::Kind::runningWithoutDebuggingPort, false},
        {"running, found though not installed where we look", false, true, true, std::nullopt, false},
        {"installed, not running", true, false, false, std::nullopt, true},
        {"not installed", false, false, false, BrowserAccessError::Kind::notInstalled, false},
    };
    for (const auto& c : cases) {
        FixtureMachine machine;
        const fs::path profile = machine.root() / "everyday";
        if (c.installed) machine.installCommand("vivaldi");
        // The port file exists in every case; only with running does a process own the profile,
        // and only portAnswers makes 9555 answer.
        machine.writeActivePort(profile, 9555);
        if (c.running) machine.addProcess(500, "/opt/vivaldi/vivaldi-bin", {"vivaldi-bin", "--user-data-dir=" + profile.string()});
        std::optional<ChromiumBrowserAccess::LaunchRequest> launched;
        ChromiumBrowserAccess access(ChromiumBrowserLocator(machine.host(c.portAnswers ? std::set<unsigned short>{9555}
                                                                                      : std::set<unsigned short>{})),
                                     [&](const ChromiumBrowserAccess::LaunchRequest& request)
                                         -> std::expected<DevToolsEndpoint, std::string> {
                                         launched = request;
                                         return DevToolsEndpoint{9777, "/devtools/browser/started"};
                                     });
        auto endpoint = access.endpoint("com.vivaldi.vivaldi");
        EXPECT_EQ(launched.has_value(), c.launches) << c.name;
        if (c.error) {
            ASSERT_FALSE(endpoint) << c.name;
            EXPECT_EQ(endpoint.error().kind, *c.error) << c.name;
            EXPECT_EQ(endpoint.error().detail, "Vivaldi") << c.name;
        } else {
            ASSERT_TRUE(endpoint) << c.name;
            // A connection keeps the port file's 9555; a launch returns the callback's 9777.
            EXPECT_EQ(endpoint->port, c.launches ? 9777 : 9555) << c.name;
        }
    }
}

// A browser that runs without a port is named by its process and folder,
// with advice that fits where it runs: in the application's own folder
// quitting it is enough, since the application then starts it with a port;
// elsewhere it needs a folder of its own to take one.
TEST(ChromiumBrowserAccess, ABrowserWithoutAPortIsNamedByItsProcessAndFolderWithAdviceThatFits) {
    // The message must start with the process that was named, contain its folder and end with the
    // advice. In the second case 600 is named over 500 because its folder is the application's
    // own, and that advice differs; a sibling folder under browsers counts as elsewhere.
    struct Case {
        const char* name;
        std::vector<std::pair<pid_t, std::string>> instances;  // process, profile folder under the home
        pid_t named;
        std::string folder;
        std::string advice;
    };
    const std::string own = ".local/share/navorel/browsers/com.vivaldi.vivaldi";
    const std::string elsewhere = "Quit it, or start it with its own --user-data-dir and --remote-debugging-port.";
    const Case cases[] = {
        {"an everyday browser", {{500, "everyday"}}, 500, "everyday", elsewhere},
        {"the application's own", {{500, "everyday"}, {600, own}}, 600, own,
         "Quit it, so that Navorel can start it with one."},
        {"another folder for the application to drive", {{700, ".local/share/navorel/browsers/mine"}}, 700,
         ".local/share/navorel/browsers/mine", elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureMachine machine;
        machine.installCommand("vivaldi");
        for (const auto& [pid, folder] : c.instances) {
            machine.addProcess(pid, "/opt/vivaldi/vivaldi-bin",
                               {"vivaldi-bin", "--user-data-dir=" + (machine.home() / folder).string()});
        }
        // The callback fails the test if called: a running browser without a port must never lead
        // to a second start.
        ChromiumBrowserAccess access(ChromiumBrowserLocator(machine.host()),
                                     [](const ChromiumBrowserAccess::LaunchRequest&)
                                         -> std::expected<DevToolsEndpoint, std::string> {
                                         ADD_FAILURE() << "a browser was started beside the running one";
                                         return std::unexpected("not started");
                                     });
        const auto endpoint = access.endpoint("com.vivaldi.vivaldi");
        ASSERT_FALSE(endpoint);
        ASSERT_EQ(endpoint.error().kind, BrowserAccessError::Kind::runningWithoutDebuggingPort);
        const std::string message = endpoint.error().message();
        EXPECT_TRUE(message.starts_with("Vivaldi (process " + std::to_string(c.named))) << message;
        EXPECT_NE(message.find((machine.home() / c.folder).string()), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(c.advice)) << message;
    }
}

// Run once without and once with a display: headless is set only without one. The profile goes
// under the host's data folder in navorel/browsers/<identifier>, and the log under the fixture
// home's .local/state/navorel.
TEST(ChromiumBrowserAccess, StartsABrowserWithAProfileOfOurOwnHeadlessWithoutADisplay) {
    for (const bool display : {false, true}) {
        FixtureMachine machine;
        const auto executable = machine.installExecutable("/usr/lib/chromium/chromium");
        auto host = machine.host();
        host.hasDisplay = display;
        host.xdgDataHome = (machine.root() / "data").string();
        std::optional<ChromiumBrowserAccess::LaunchRequest> launched;
        ChromiumBrowserAccess access(ChromiumBrowserLocator(host), [&](const ChromiumBrowserAccess::LaunchRequest& request)
                                                                       -> std::expected<DevToolsEndpoint, std::string> {
            launched = request;
            return DevToolsEndpoint{9777, "/devtools/browser/started"};
        });
        ASSERT_TRUE(access.endpoint("org.chromium.chromium"));
        ASSERT_TRUE(launched);
        EXPECT_EQ(launched->executable, executable);
        EXPECT_EQ(launched->userDataDir, machine.root() / "data/navorel/browsers/org.chromium.chromium");
        EXPECT_EQ(launched->headless, !display);
        EXPECT_EQ(launched->logFile, machine.home() / ".local/state/navorel/org.chromium.chromium.log");
    }
}

// Calls launchProcess directly on an executable replaced by a script that writes one line to
// stderr and exits with 1, twice, with the same log file.
TEST(ChromiumBrowserAccess, ABrowserThatWouldNotStartLeavesItsMessagesInItsLog) {
    FixtureMachine machine;
    const auto executable = machine.installExecutable("/usr/lib/chromium/chromium");
    std::ofstream(executable) << "#!/bin/sh\necho 'Missing X server or $DISPLAY' >&2\nexit 1\n";
    const fs::path log = machine.root() / "state/navorel/org.chromium.chromium.log";
    for (int start = 1; start <= 2; ++start) {
        auto started = ChromiumBrowserAccess::launchProcess({executable, machine.root() / "profile", true, log});
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error(), "The browser exited before it opened its debugging port. Its messages are in " +
                                       log.string() + ".");
    }
    // Appended, one line per start.
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Both starts' messages are kept, so the log is opened for appending, not truncated.
    EXPECT_EQ(text, "Missing X server or $DISPLAY\nMissing X server or $DISPLAY\n");
    // The log's folder is created readable, writable and searchable by its owner only.
    EXPECT_EQ(fs::status(log.parent_path()).permissions(), fs::perms::owner_all);
}

// The launcher's failure comes back as launchFailed carrying its text. The Safari identifier ends
// as notInstalled without the launcher being called, so launches stays at one.
TEST(ChromiumBrowserAccess, ReportsAFailedStartAndNeverStartsSafari) {
    FixtureMachine machine;
    machine.installCommand("brave-browser");
    int launches = 0;
    ChromiumBrowserAccess access(ChromiumBrowserLocator(machine.host()), [&](const ChromiumBrowserAccess::LaunchRequest&)
                                                                             -> std::expected<DevToolsEndpoint, std::string> {
        ++launches;
        return std::unexpected("The browser exited before it opened its debugging port.");
    });
    auto failed = access.endpoint("com.brave.browser");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, BrowserAccessError::Kind::launchFailed);
    EXPECT_NE(failed.error().message().find("exited before"), std::string::npos);

    auto safari = access.endpoint("com.apple.safari");
    ASSERT_FALSE(safari);
    EXPECT_EQ(safari.error().kind, BrowserAccessError::Kind::notInstalled);
    EXPECT_EQ(launches, 1);
}

// Preference runs: the process owning the frontmost window, then one showing any window, then the
// one in our own profile folder, then the oldest. Each port is 9001 plus the pid: 300 gives 9301,
// 400 gives 9401, 500 gives 9501. With nothing in front, no windows and our own not running, 300
// wins with 9301.
TEST(ChromiumBrowserAccess, DrivesTheInstanceThePersonSeesThenOurOwn) {
    // Three instances with ports: 300 an everyday one, 400 another, 500 in our own profile folder.
    struct Case {
        const char* name;
        std::optional<pid_t> front;
        std::set<pid_t> withWindows;
        bool ownRuns;
        unsigned short expected;
    };
    const std::vector<Case> cases{
        {"the one in front", 400, {300, 400}, true, 9401},
        {"in front beats our own", 500, {}, true, 9501},
        {"one showing a window", std::nullopt, {400}, true, 9401},
        {"our own when none shows a window", std::nullopt, {}, true, 9501},
        {"the oldest otherwise", std::nullopt, {}, false, 9301},
    };
    for (const auto& c : cases) {
        FixtureMachine machine;
        machine.installExecutable("/usr/lib/chromium/chromium");
        auto host = machine.host({9301, 9401, 9501});
        host.xdgDataHome = (machine.root() / "data").string();
        // Both lambdas capture the case by reference and are used only within this iteration.
        host.frontmostWindowProcess = [&] { return c.front; };
        host.hasWindow = [&](pid_t pid) { return c.withWindows.contains(pid); };
        const fs::path own = machine.root() / "data/navorel/browsers/org.chromium.chromium";
        const std::vector<std::pair<pid_t, fs::path>> instances{
            {300, machine.root() / "everyday"}, {400, machine.root() / "other"}, {500, own}};
        for (const auto& [pid, profile] : instances) {
            if (pid == 500 && !c.ownRuns) continue;
            machine.writeActivePort(profile, static_cast<unsigned short>(9001 + pid));
            machine.addProcess(pid, "/usr/lib/chromium/chromium",
                               {"/usr/lib/chromium/chromium", "--user-data-dir=" + profile.string()});
        }
        ChromiumBrowserAccess access(ChromiumBrowserLocator(host), [](const ChromiumBrowserAccess::LaunchRequest&)
                                                                       -> std::expected<DevToolsEndpoint, std::string> {
            return std::unexpected("not here");
        });
        auto endpoint = access.endpoint("org.chromium.chromium");
        ASSERT_TRUE(endpoint) << c.name;
        EXPECT_EQ(endpoint->port, c.expected) << c.name;
    }
}

// With ownBrowsersOnly, the everyday browser and the one in a look-alike folder both answer but
// are passed over, so a browser is launched in our folder and the callback's 9777 is returned.
TEST(ChromiumBrowserAccess, RestrictedToOurOwnBrowsersLeavesEveryOtherBrowserAlone) {
    FixtureMachine machine;
    machine.installExecutable("/usr/lib/chromium/chromium");
    auto host = machine.host({9300, 9400});
    host.xdgDataHome = (machine.root() / "data").string();
    host.ownBrowsersOnly = true;
    const fs::path everyday = machine.root() / "everyday";
    machine.writeActivePort(everyday, 9300);
    machine.addProcess(300, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--user-data-dir=" + everyday.string()});
    // A look-alike folder next to ours is not ours.
    const fs::path lookalike = machine.root() / "data/navorel/browsers-elsewhere";
    machine.writeActivePort(lookalike, 9400);
    machine.addProcess(400, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--user-data-dir=" + lookalike.string()});
    std::optional<ChromiumBrowserAccess::LaunchRequest> launched;
    ChromiumBrowserAccess access(ChromiumBrowserLocator(host), [&](const ChromiumBrowserAccess::LaunchRequest& request)
                                                                   -> std::expected<DevToolsEndpoint, std::string> {
        launched = request;
        return DevToolsEndpoint{9777, "/devtools/browser/started"};
    });

    auto endpoint = access.endpoint("org.chromium.chromium");
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->port, 9777);
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->userDataDir, machine.root() / "data/navorel/browsers/org.chromium.chromium");

    // A browser started in our folder (by us or by the person) is driven.
    const fs::path ours = machine.root() / "data/navorel/browsers/org.chromium.chromium";
    // Port 9400 now appears in our own folder's file too; the endpoint is taken from there, and no
    // new launch happens.
    machine.writeActivePort(ours, 9400);
    machine.addProcess(500, "/usr/lib/chromium/chromium", {"/usr/lib/chromium/chromium", "--user-data-dir=" + ours.string()});
    launched.reset();
    endpoint = access.endpoint("org.chromium.chromium");
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->port, 9400);
    EXPECT_FALSE(launched);
}
