/*
 * Gives each test its own environment for running the real front end. The constructor builds a
 * temporary folder tree and an environment list taken from this process's own, run and runProgram
 * start programs with that list, and the destructor ends the application and the session's
 * browsers and then deletes the folder. Processes are found by scanning /proc for children of this
 * process. That works because the constructor makes this process a child subreaper, so processes
 * the front end started are reparented here when their parents exit.
 */
#include "support/ActionsSession.h"

#include "TestSupport/Eventually.h"
#include "TestSupport/FileContents.h"
#include "TestSupport/ProgramRun.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

extern char** environ;

namespace navorel::testing {

namespace fs = std::filesystem;

namespace {

// Only the parent pid and the command name from a /proc/<pid>/stat line; the state field between
// them is read and dropped.
struct ProcessStat {
    pid_t parent = 0;
    std::string command;
};

std::optional<ProcessStat> statOf(pid_t pid) {
    const std::string stat = fileContents("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('(');
    // The last ')' is taken because the command name may itself contain parentheses; for "1234
    // (navorel) S 1 ..." the name is "navorel" and the parent 1.
    const auto close = stat.rfind(')');
    // A process that has vanished gives empty contents and so no parentheses.
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    // close + 2 skips the ')' and the space after it, so the state letter comes first.
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    ProcessStat info;
    rest >> state >> info.parent;
    info.command = stat.substr(open + 1, close - open - 1);
    return info;
}

bool gone(pid_t pid) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    // True once this call reaps the child, or when waitpid fails (not a child of this process, or
    // already reaped) and signal 0 finds no process; a child still running gives 0 and so false.
    return reaped == pid || (reaped < 0 && ::kill(pid, 0) != 0);
}

} // namespace

nlohmann::json FrontEndRun::value() const {
    // Parsed without exceptions: output that is not JSON gives a discarded value, which is no
    // object, so the result is null, as for a missing key.
    auto parsed = nlohmann::json::parse(out, nullptr, false);
    return parsed.is_object() && parsed.contains("value") ? parsed["value"] : nlohmann::json();
}

std::string FrontEndRun::errorMessage() const {
    auto parsed = nlohmann::json::parse(err, nullptr, false);
    return parsed.is_object() && parsed.contains("message") && parsed["message"].is_string()
               ? parsed["message"].get<std::string>()
               : std::string();
}

ActionsSession::ActionsSession(std::optional<std::string> display) {
    // mkdtemp replaces the six X's in place, which is why the pattern is a writable array.
    char pattern[] = "/tmp/navorel-actions-session-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* folder : {"runtime", "data", "config", "tmp"}) fs::create_directories(root_ / folder);
    ::chmod((root_ / "runtime").c_str(), 0700);
    // Applications and browsers outlive the front end that started them;
    // they come to this process, which ends them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    // Inherited values of these names are dropped, so each name appears at most once, with the
    // session's value or not at all: NAVOREL_IS_RUNNING_TESTS and WAYLAND_DISPLAY are never added
    // back, and DISPLAY only when a display is given.
    const std::vector<std::string> replaced{"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                            "NAVOREL_BROWSERS", "NAVOREL_IS_RUNNING_TESTS", "DISPLAY",
                                            "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TMPDIR"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end()) environment_.push_back(text);
    }
    environment_.push_back("XDG_RUNTIME_DIR=" + (root_ / "runtime").string());
    environment_.push_back("XDG_DATA_HOME=" + (root_ / "data").string());
    environment_.push_back("XDG_CONFIG_HOME=" + (root_ / "config").string());
    environment_.push_back("XDG_STATE_HOME=" + (root_ / "state").string());
    environment_.push_back("NAVOREL_BROWSERS=own");
    // What the application and its browsers leave in a temporary folder
    // (a browser killed with the session leaves its single-instance socket
    // folder) goes with the session.
    environment_.push_back("TMPDIR=" + (root_ / "tmp").string());
    environment_.push_back("QT_QPA_PLATFORM=offscreen");
    if (display) environment_.push_back("DISPLAY=" + *display);
}

ActionsSession::~ActionsSession() {
    // The application first (it may still start a browser), then whatever
    // came to us: each browser with its process group.
    quitApplication();
    // An empty command matches every child, whatever its name.
    for (pid_t pid : ownChildren({})) {
        // Only the session's browsers: their profiles lie in its folder.
        if (fileContents("/proc/" + std::to_string(pid) + "/cmdline").find(root_.string()) == std::string::npos) continue;
        // A browser that leads its own process group is killed with the whole group through the
        // negative pid; otherwise only the process itself.
        if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
        else ::kill(pid, SIGKILL);
        // gone reaps it, so no zombie is left; a process still there after five seconds does not
        // stop the cleanup.
        eventually([&] { return gone(pid); }, std::chrono::seconds(5));
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::vector<pid_t> ActionsSession::ownChildren(const std::string& command) const {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const pid_t pid = std::stoi(name);
        const auto info = statOf(pid);
        // Only direct children of this process count, and because of the subreaper these include
        // orphans reparented here.
        if (!info || info->parent != ::getpid()) continue;
        // The name compared is the kernel's short command name from stat, such as "navorel", not a
        // path.
        if (!command.empty() && info->command != command) continue;
        children.push_back(pid);
    }
    return children;
}

bool ActionsSession::quitApplication() { return endApplication(SIGTERM); }

bool ActionsSession::killApplication() { return endApplication(SIGKILL); }

bool ActionsSession::endApplication(int signal) {
    const auto applications = ownChildren("navorel");
    for (pid_t pid : applications) ::kill(pid, signal);
    bool allGone = true;
    // eventually is evaluated before &&, so every pid is waited for even after an earlier one
    // outlived its ten seconds; with no application running the result is true.
    for (pid_t pid : applications) allGone = eventually([&] { return gone(pid); }, std::chrono::seconds(10)) && allGone;
    return allGone;
}

void ActionsSession::setVariable(const std::string& name, const std::string& value) {
    // Removing first keeps one entry per name, so a second call replaces the first value.
    unsetVariable(name);
    environment_.push_back(name + "=" + value);
}

void ActionsSession::unsetVariable(const std::string& name) {
    // Matching on the name plus '=' keeps unsetting FOO from removing FOOBAR.
    std::erase_if(environment_, [&](const std::string& entry) { return entry.starts_with(name + "="); });
}

fs::path ActionsSession::ownProfile(const std::string& bundleIdentifier) const {
    return root_ / "data" / "navorel" / "browsers" / bundleIdentifier;
}

FrontEndRun ActionsSession::run(const std::string& action, const nlohmann::json& parameters) {
    return runProgram({NAVOREL_ACTIONS, "run", action, "--params", parameters.dump()});
}

FrontEndRun ActionsSession::runProgram(std::vector<std::string> argv) {
    const auto finished = navorel::runProgram(argv, {.environment = environment_});
    return FrontEndRun{finished.status, finished.out, finished.err};
}

} // namespace navorel::testing
