/*
 * Wraps an accessibility desktop so tests can drive the real front end against real windows. start
 * brings up the desktop and optionally a window manager, and the constructor prepares the folders
 * and environment. install and launch put programs and their desktop entries in place, and run or
 * outcome call the front end and turn its result into one string to compare. The destructor ends
 * the pids the application wrote to its launch record, then kills every process still naming the
 * own-browsers folder.
 */
#include "support/FrontEndDesktop.h"

#include "Accessibility/LiveAccessibility.h"
#include "AllyKit/AllyApp.h"
#include "AllyKit/AllyMenuBar.h"
#include "Dependencies/DependencyValues.h"
#include "NavorelActions/ActionsTool.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "Workspace/FakeWorkspace.h"
#include "WindowSystem/LiveWindowSystem.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <set>

namespace navorel::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// Returns null, with *why filled by the desktop, when the desktop or the window manager cannot
// start.
std::unique_ptr<FrontEndDesktop> FrontEndDesktop::start(std::string tool, bool withWindowManager, std::string* why) {
    auto desktop = AccessibilityDesktop::start(why);
    if (!desktop) return nullptr;
    if (withWindowManager && !desktop->startWindowManager(why)) return nullptr;
    return std::unique_ptr<FrontEndDesktop>(new FrontEndDesktop(std::move(tool), std::move(desktop)));
}

FrontEndDesktop::FrontEndDesktop(std::string tool, std::unique_ptr<AccessibilityDesktop> desktop)
    : tool_(std::move(tool)), desktop_(std::move(desktop)) {
    const fs::path& root = desktop_->folder();
    fs::create_directories(root / "data" / "applications");
    fs::create_directories(root / "runtime");
    ::chmod((root / "runtime").c_str(), 0700);
    environment_.set("XDG_DATA_HOME", (root / "data").string());
    // XDG_DATA_DIRS points at a folder this code never creates, so the application finds the
    // entries installed under data/applications and none of the system's.
    environment_.set("XDG_DATA_DIRS", (root / "none").string());
    environment_.set("XDG_CONFIG_HOME", (root / "config").string());
    environment_.set("XDG_STATE_HOME", (root / "state").string());
    environment_.set("XDG_CACHE_HOME", (root / "cache").string());
    environment_.set("XDG_RUNTIME_DIR", (root / "runtime").string());
    // The application records its pids in this file; the destructor reads them back.
    environment_.set("NAVOREL_TEST_LAUNCH_RECORD", (root / "launches").string());
    // The application must reach the real desktop, not the test doubles.
    environment_.set("NAVOREL_IS_RUNNING_TESTS", std::nullopt);
    // Browsers of the user's own, or of other tests, are never driven.
    environment_.set("NAVOREL_BROWSERS", "own");
    // The application outlives the front end that launched it; as its
    // subreaper this test can end it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

FrontEndDesktop::~FrontEndDesktop() {
    std::ifstream launches(folder() / "launches");
    // Reads one pid after another until the end or a non-number; a missing file ends nothing here.
    for (pid_t pid; launches >> pid;) endIfStillOurs(pid);
    endOwnBrowsers();
}

fs::path FrontEndDesktop::ownCopy(const fs::path& program, const std::string& name) const {
    // The pid in the name keeps copies made by concurrent test processes apart; an earlier copy of
    // this process is overwritten.
    const fs::path copy = folder() / (name + "-" + std::to_string(::getpid()));
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
    return copy;
}

void FrontEndDesktop::install(const std::string& desktopID, const std::string& entry) const {
    // Opening truncates, so installing the same desktop ID again replaces the earlier entry.
    std::ofstream(folder() / "data" / "applications" / desktopID) << entry;
}

namespace {
// The program sees the system's data folders (its settings schemas among
// them); only the application is kept to this test's entries.
std::unique_ptr<ChildProcess> startWithSystemData(const std::vector<std::string>& arguments,
                                                  std::map<std::string, std::optional<std::string>> environment) {
    // Unsetting it makes the program fall back to the XDG default data folders, /usr/local/share
    // and /usr/share, instead of the empty folder the application is given.
    environment["XDG_DATA_DIRS"] = std::nullopt;
    return ChildProcess::start(arguments, environment);
}
} // namespace

std::unique_ptr<ChildProcess> FrontEndDesktop::launch(const std::vector<std::string>& arguments) const {
    return startWithSystemData(arguments, desktop_->sessionEnvironment());
}

std::unique_ptr<ChildProcess> FrontEndDesktop::launchFixture(const std::vector<std::string>& arguments) const {
    return startWithSystemData(arguments, desktop_->environment());
}

bool FrontEndDesktop::waitForMenuBar(int pid) const {
    // Only the pid is set on the fake running application; while the live accessibility override
    // lasts, which is until this function returns, AllyApp reads the real menu bar of that
    // process.
    auto seen = std::make_shared<FakeRunningApplication>("org.navorel.seen", "Seen");
    seen->setProcessIdentifier(pid);
    DependencyOverride<AccessibilityKey> live(std::make_shared<LiveAccessibility>());
    return eventually([&] { return AllyApp::make(seen)->menuBar().has_value(); }, testing::fixtureStartLimit);
}

namespace {
// Where the application keeps its own browser profiles, under the data folder this desktop gives it.
fs::path ownBrowsersFolder(const fs::path& root) { return root / "data" / "navorel" / "browsers"; }
} // namespace

fs::path FrontEndDesktop::ownProfile(const std::string& bundleIdentifier) const {
    return ownBrowsersFolder(folder()) / bundleIdentifier;
}

bool FrontEndDesktop::endOwnBrowsers() const {
    const fs::path browsers = ownBrowsersFolder(folder());
    std::set<int> ended;
    // Some of a browser's helpers leave its process group; each names the
    // profile folder, so whatever still names it is ended as well.
    return eventually([&] {
        // Matched by command line, so a browser whose --user-data-dir lies below the folder, such
        // as .../data/navorel/browsers/org.chromium.chromium, is found.
        const auto running = processesRunning(browsers);
        for (const int pid : running) {
            // The group kill reaches helpers still in the leader's group, and the direct kill
            // reaches a process that left it.
            if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            ended.insert(pid);
        }
        // Those that came to this process when the application ended.
        for (const int pid : ended) ::waitpid(pid, nullptr, WNOHANG);
        // True only after a pass finds nothing running; a process that appears between passes is
        // caught in the next one, and after twenty seconds the result is false.
        return running.empty();
    }, std::chrono::seconds(20));
}

ProgramRun FrontEndDesktop::run(const std::string& action, const json& parameters) const {
    return runProgram({tool_, "run", action, "--params", parameters.dump()});
}

std::string FrontEndDesktop::outcome(const std::string& action, const json& parameters) {
    return outcomeOf(run(action, parameters), &lastValue);
}

std::string FrontEndDesktop::outcomeOf(const ProgramRun& ran, json* value) {
    json answered;
    if (value) *value = nullptr;
    // Success yields "nothing", "item: <path>" or "value: <json>"; for example
    // {"value":{"path":"File > Save"}} gives "item: File > Save", {"value":3} gives "value: 3" and
    // {} gives "nothing".
    if (ran.status == exitSuccess) {
        // Parsed with exceptions enabled, so standard output that is not JSON throws here.
        const json answer = json::parse(ran.out);
        if (!answer.contains("value")) return "nothing";
        answered = answer["value"];
        if (value) *value = answered;
        if (answered.is_object() && answered.contains("path")) return "item: " + answered["path"].get<std::string>();
        return "value: " + answered.dump();
    }
    if (ran.status == exitActionError) {
        // An action error becomes "type.code: message", built from the JSON on standard error.
        const json error = json::parse(ran.err);
        return error["type"].get<std::string>() + "." + error["code"].get<std::string>() + ": " +
               error["message"].get<std::string>();
    }
    // Any other status keeps the raw standard error text.
    return "exit " + std::to_string(ran.status) + ": " + ran.err;
}

std::vector<int> processesRunning(const fs::path& program) {
    std::vector<int> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // cmdline holds the arguments separated by NUL bytes, so the path matches inside any
        // single argument, including as the prefix of a longer path.
        if (fileContents(entry.path() / "cmdline").find(program.string()) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

std::vector<int> processesOfProgramFile(const fs::path& program) {
    // Resolving links lets a program reached through a symlink match the kernel's exe link, which
    // names the real file.
    const fs::path file = fs::canonical(program);
    std::vector<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code unreadable;
        // A link that cannot be read, such as another user's process, comes back as an empty path,
        // which never equals the canonical path.
        if (fs::read_symlink(entry.path() / "exe", unreadable) == file && !unreadable)
            pids.push_back(std::stoi(entry.path().filename().string()));
    }
    return pids;
}

std::optional<int> processInFront() {
    LiveWindowSystem windows;
    const auto active = windows.activeWindow();
    // If there is no active window, or it has no client window, there is no pid.
    if (!active) return std::nullopt;
    const auto window = windows.clientWindow(*active);
    if (!window) return std::nullopt;
    return window->pid;
}

} // namespace navorel::testing
