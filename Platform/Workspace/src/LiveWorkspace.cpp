#include "Workspace/LiveWorkspace.h"

#include "Processes/ProcessProgram.h"
#include "Workspace/DesktopEntry.h"
#include "Workspace/DesktopTies.h"
#include "Workspace/LinuxBrowsers.h"
#include "Workspace/ProcessLauncher.h"
#include "Workspace/ProcessStat.h"
#include "X11Windows.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace navorel {

namespace {
constexpr auto indexLifetime = std::chrono::seconds(5);

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> folders;
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (const std::string home = environment("HOME"); !home.empty() && home.front() == '/') {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::stringstream parts(dataDirs);
    for (std::string folder; std::getline(parts, folder, ':');) {
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(std::filesystem::path(folder) / "applications");
    }
    return folders;
}

std::string searchPath() {
    const std::string path = environment("PATH");
    return path.empty() ? "/usr/local/bin:/usr/bin:/bin" : path;
}

// Desktop entries of one folder by desktop-file id ("kde/app.desktop" is
// "kde-app.desktop"), in id order.
std::vector<std::pair<std::string, std::filesystem::path>> desktopFiles(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     error);
    for (const std::filesystem::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const auto& file = it->path();
        if (file.extension() != ".desktop" || !it->is_regular_file(error)) continue;
        std::string id = file.lexically_relative(folder).string();
        std::replace(id.begin(), id.end(), '/', '-');
        files.emplace_back(std::move(id), file);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Programs that start other programs; running them says nothing about which
// application runs.
bool isLauncher(const std::filesystem::path& program) {
    static const std::set<std::string> launchers{"env", "flatpak", "snap", "sh", "bash", "dash", "gtk-launch", "xdg-open"};
    return launchers.contains(program.filename().string());
}

bool isInterpreter(const std::filesystem::path& program) {
    const std::string name = program.filename().string();
    return name == "sh" || name == "bash" || name == "dash" || name.starts_with("python");
}

// Where the script an interpreter runs stands among its arguments (the
// first one that is no option); none when it runs no script (code or a
// module named by an option, standard input, or nothing).
std::optional<std::size_t> scriptIndex(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-c" || argument == "-m" || argument == "-") return std::nullopt;
        if (!argument.starts_with("-")) return i;
    }
    return std::nullopt;
}

// The file an absolute path leads to, links followed; empty when there is
// none or the path is relative (it would be read from this process's own
// working folder, which says nothing about another program's).
std::filesystem::path canonicalFile(const std::filesystem::path& path) {
    if (!path.is_absolute()) return {};
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? std::filesystem::path() : canonical;
}

// The command of an entry that is not installed: its TryExec, else its Exec
// line's program. None when the entry's commands are there, or when it has
// no Exec line that can be run.
std::optional<std::string> missingCommandOf(const DesktopEntry& entry, const std::string& path) {
    if (!entry.tryExec.empty() && !resolveExecutable(entry.tryExec, path)) return entry.tryExec;
    const auto arguments = execArguments(entry.exec);
    if (!arguments || resolveExecutable(arguments->front(), path)) return std::nullopt;
    return arguments->front();
}

std::optional<LiveWorkspace::Application> applicationFromEntry(const std::string& desktopID,
                                                               const std::filesystem::path& file,
                                                               const DesktopEntry& entry, const std::string& path) {
    if (entry.type != "Application" || entry.hidden) return std::nullopt;
    if (!entry.tryExec.empty() && !resolveExecutable(entry.tryExec, path)) return std::nullopt;
    const auto arguments = execArguments(entry.exec);
    if (!arguments) return std::nullopt;
    const auto program = resolveExecutable(arguments->front(), path);
    if (!program) return std::nullopt;

    const ChromiumBrowserKind* browser = linuxBrowserForDesktopID(desktopID);
    if (!browser) browser = linuxBrowserForProgram(*program);
    if (!browser) browser = linuxBrowserForProgram(arguments->front());

    LiveWorkspace::Application application;
    const std::string stem = desktopIDStem(desktopID);
    application.installed.bundleIdentifier = browser ? std::string(browser->bundleIdentifier) : stem;
    application.installed.name = browser ? std::string(browser->name) : (entry.name.empty() ? stem : entry.name);
    application.installed.location = file;
    application.desktopID = stem;
    application.startupWMClass = entry.startupWMClass;
    application.isBrowser = browser != nullptr;
    application.program = *program;
    application.runs = *program;
    std::size_t ownArguments = 1;
    if (isInterpreter(*program)) {
        if (const auto script = scriptIndex(*arguments)) {
            application.runs = (*arguments)[*script];
            if (application.runs.is_relative() && !entry.path.empty()) application.runs = entry.path / application.runs;
            ownArguments = *script + 1;
        }
    }
    // A script the entry names relative to no folder, or one that is
    // missing, is no file a process could be found running.
    application.canonicalRuns = canonicalFile(application.runs);
    application.arguments.assign(arguments->begin() + static_cast<std::ptrdiff_t>(ownArguments), arguments->end());
    return application;
}

std::vector<LiveWorkspace::Application> scanApplications() {
    const std::string path = searchPath();
    std::vector<LiveWorkspace::Application> found;
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders()) {
        for (const auto& [desktopID, file] : desktopFiles(folder)) {
            // The first entry of an id stands, even when it hides the application.
            if (!seen.insert(desktopID).second) continue;
            const auto entry = DesktopEntry::load(file);
            if (!entry) continue;
            if (auto application = applicationFromEntry(desktopID, file, *entry, path)) found.push_back(std::move(*application));
        }
    }
    return found;
}

} // namespace

struct LiveWorkspace::Entries {
    explicit Entries(std::vector<Application> found) : applications(std::move(found)), windows(marksOf(applications)) {
        for (std::size_t i = 0; i < applications.size(); ++i)
            byLocation.emplace(applications[i].installed.location.lexically_normal().string(), i);
    }

    // Whether the entry of this bundle identifier names the class of its
    // windows.
    bool namesItsWindows(std::string_view bundleIdentifier) const {
        return std::ranges::any_of(applications, [&](const Application& application) {
            return application.installed.bundleIdentifier == bundleIdentifier && !application.startupWMClass.empty();
        });
    }

    // The entry whose file a launcher names (a path, as it found the file).
    std::optional<std::size_t> entryAt(const std::filesystem::path& file) const {
        for (const auto& path : {file.lexically_normal(), canonicalFile(file)}) {
            if (const auto found = byLocation.find(path.string()); found != byLocation.end()) return found->second;
        }
        return std::nullopt;
    }

    std::vector<Application> applications;
    WindowEntries windows;
    std::unordered_map<std::string, std::size_t> byLocation;

private:
    static std::vector<EntryMarks> marksOf(const std::vector<Application>& applications) {
        std::vector<EntryMarks> marks;
        marks.reserve(applications.size());
        for (const auto& application : applications) marks.push_back({application.desktopID, application.startupWMClass});
        return marks;
    }
};

namespace {

// --- processes -------------------------------------------------------------

// A process's state and what it runs.
struct ProcessInfo : ProcessStat {
    std::filesystem::path executable;
    std::filesystem::path workingFolder;
    std::vector<std::string> arguments;
    // The file it runs, canonical: see fileRunBy.
    std::filesystem::path runs;
};

std::string processFolder(int pid) { return "/proc/" + std::to_string(pid); }

std::filesystem::path workingFolderOf(int pid) {
    std::error_code error;
    auto folder = std::filesystem::read_symlink(processFolder(pid) + "/cwd", error);
    return error ? std::filesystem::path() : folder;
}

std::vector<std::string> argumentsOf(int pid) {
    std::vector<std::string> arguments;
    if (const auto cmdline = readSmallFile(processFolder(pid) + "/cmdline")) {
        std::size_t start = 0;
        while (start < cmdline->size()) {
            auto end = cmdline->find('\0', start);
            if (end == std::string::npos) end = cmdline->size();
            arguments.push_back(cmdline->substr(start, end - start));
            start = end + 1;
        }
    }
    return arguments;
}

bool isOwnProcess(int pid) {
    struct stat owner {};
    return ::stat(processFolder(pid).c_str(), &owner) == 0 && owner.st_uid == ::getuid();
}

// This user's processes, in id order.
std::vector<int> ownProcessIDs() {
    std::vector<int> pids;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int pid = std::atoi(name.c_str());
        if (isOwnProcess(pid)) pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

struct Identity {
    std::string bundleIdentifier;
    std::string name;
    // Whether its entry names the class of its windows (StartupWMClass):
    // then only windows of that class are its program's.
    bool namesItsWindows = false;
};

// The file a process runs, canonical: the script an interpreter runs (a
// relative one found from the process's working folder), else its program
// file, which /proc names canonically. Empty when it cannot be told. Two
// programs of one file name in different folders are different files.
std::filesystem::path fileRunBy(const ProcessInfo& process) {
    if (process.executable.empty()) return {};
    if (!isInterpreter(process.executable)) return process.executable;
    const auto script = scriptIndex(process.arguments);
    if (!script) return process.executable;
    std::filesystem::path path = process.arguments[*script];
    if (path.is_relative()) {
        if (process.workingFolder.empty()) return {};
        path = process.workingFolder / path;
    }
    return canonicalFile(path);
}

// What a process runs, and the arguments it was given for that.
struct Command {
    // The names a browser is known by: its program file, or what it was
    // started as (a browser's wrapper script starts its binary under the
    // wrapper's name); for an interpreter, the script.
    std::vector<std::filesystem::path> browserNames;
    std::vector<std::string> arguments;
};

Command commandOf(const ProcessInfo& process) {
    Command command;
    if (!process.executable.empty() && isInterpreter(process.executable)) {
        if (const auto script = scriptIndex(process.arguments)) {
            command.browserNames = {process.arguments[*script]};
            command.arguments.assign(process.arguments.begin() + static_cast<std::ptrdiff_t>(*script) + 1,
                                     process.arguments.end());
            return command;
        }
    }
    if (!process.executable.empty()) command.browserNames.push_back(process.executable);
    if (!process.arguments.empty() && !process.arguments[0].empty()) command.browserNames.emplace_back(process.arguments[0]);
    if (process.arguments.size() > 1) command.arguments.assign(process.arguments.begin() + 1, process.arguments.end());
    return command;
}

const ChromiumBrowserKind* browserRunBy(const Command& command) {
    for (const auto& name : command.browserNames) {
        if (const ChromiumBrowserKind* browser = linuxBrowserForProgram(name)) return browser;
    }
    return nullptr;
}

// Whether the process runs the very file the entry runs.
bool runsProgramOf(const ProcessInfo& process, const LiveWorkspace::Application& application) {
    return !process.runs.empty() && !isLauncher(process.runs) && !isLauncher(application.runs) &&
           process.runs == application.canonicalRuns;
}

// How well an entry fits a process that runs its program. The arguments only
// choose among the entries of one program: a program started without the
// fixed arguments of its only entry is still that entry's. An entry whose
// arguments the process was all given fits better than one it lacks some of;
// among those, the more arguments given, the better.
struct Fit {
    bool givenAll = false;
    std::size_t given = 0;

    friend auto operator<=>(const Fit&, const Fit&) = default;
};

Fit fit(const LiveWorkspace::Application& application, const std::vector<std::string>& given) {
    Fit result{.givenAll = true};
    for (const auto& argument : application.arguments) {
        if (std::find(given.begin(), given.end(), argument) == given.end()) result.givenAll = false;
        else ++result.given;
    }
    return result;
}

bool isHeadless(const ProcessInfo& process) {
    return std::any_of(process.arguments.begin(), process.arguments.end(),
                       [](const std::string& argument) { return argument == "--headless" || argument.starts_with("--headless="); });
}

class LiveRunningApplication final : public RunningApplication {
public:
    LiveRunningApplication(int pid, unsigned long long startTime, std::optional<std::string> bundleIdentifier,
                           std::optional<std::string> name, ActivationPolicy policy, bool windowMayFollowItsEnd = false)
        : pid_(pid), startTime_(startTime), bundleIdentifier_(std::move(bundleIdentifier)), name_(std::move(name)),
          policy_(policy), windowMayFollowItsEnd_(windowMayFollowItsEnd) {}

    std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string> localizedName() const override { return name_; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    int processIdentifier() const override { return pid_; }

    // An ordinary application has finished launching once it shows a
    // window; without a display, or for one without windows, running is enough.
    bool isFinishedLaunching() const override {
        if (!isAlive()) return false;
        if (policy_ != ActivationPolicy::regular || !x11::displayNamed()) return true;
        return x11::hasWindowOfProcess(pid_);
    }

    bool isTerminated() const override { return !isAlive(); }
    bool windowMayFollowItsEnd() const override { return windowMayFollowItsEnd_; }

    bool activate() override { return isAlive() && x11::activateWindowOfProcess(pid_); }

private:
    // The same process, not a later one that got its id, and not one that
    // has ended and waits to be reaped.
    bool isAlive() const {
        const auto info = readProcessStat(pid_);
        return info && info->startTime == startTime_ && !info->hasEnded();
    }

    int pid_;
    unsigned long long startTime_;
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> name_;
    ActivationPolicy policy_;
    bool windowMayFollowItsEnd_;
};

Identity identityOf(const LiveWorkspace::Application& application) {
    return {application.installed.bundleIdentifier, application.installed.name, !application.startupWMClass.empty()};
}

std::shared_ptr<RunningApplication> runningApplication(const ProcessInfo& process, const Identity& identity) {
    return std::make_shared<LiveRunningApplication>(process.pid, process.startTime, identity.bundleIdentifier, identity.name,
                                                    isHeadless(process) ? ActivationPolicy::accessory
                                                                        : ActivationPolicy::regular);
}

// The programs that processes of some applications run: those of the
// browsers among them and of their desktop entries. A process that runs none
// of them, and that nothing else ties to one, can be passed over without
// identifying it.
class WantedPrograms {
public:
    WantedPrograms(const LiveWorkspace::Entries& entries, const BundleIdentifierMatch& identifierMatches)
        : wanted_(entries.applications.size(), false) {
        for (const auto& browser : chromiumBrowserKinds()) {
            if (identifierMatches(browser.bundleIdentifier)) browsers_.push_back(&browser);
        }
        for (std::size_t i = 0; i < entries.applications.size(); ++i) {
            const auto& application = entries.applications[i];
            if (!identifierMatches(application.installed.bundleIdentifier)) continue;
            wanted_[i] = true;
            anyEntry_ = true;
            tiedAsDesktopsTie_ = tiedAsDesktopsTie_ || !application.isBrowser;
            if (!isLauncher(application.runs)) byFile_.push_back(&application);
        }
    }

    bool empty() const { return browsers_.empty() && !anyEntry_; }
    // Whether one of them is no browser: the others are known by their
    // program alone, and need no look at windows or environments.
    bool tiedAsDesktopsTie() const { return tiedAsDesktopsTie_; }
    bool includes(std::size_t entry) const { return wanted_[entry]; }

    // Whether the process runs a program by which `identify` could name it
    // one of them by the file it runs.
    bool mayRunOne(const ProcessInfo& process) const {
        if (const ChromiumBrowserKind* browser = browserRunBy(commandOf(process)))
            return std::find(browsers_.begin(), browsers_.end(), browser) != browsers_.end();
        return std::ranges::any_of(byFile_, [&](const auto* application) { return runsProgramOf(process, *application); });
    }

private:
    std::vector<const ChromiumBrowserKind*> browsers_;
    std::vector<bool> wanted_;
    std::vector<const LiveWorkspace::Application*> byFile_;
    bool anyEntry_ = false;
    bool tiedAsDesktopsTie_ = false;
};

// What a process runs, without its state: enough to tell which programs it
// may stand for.
ProcessInfo commandLineOf(int pid) {
    ProcessInfo process;
    process.pid = pid;
    process.executable = programOfProcess(pid).value_or(std::filesystem::path());
    if (process.executable.empty()) return process;
    process.arguments = argumentsOf(pid);
    if (isInterpreter(process.executable)) process.workingFolder = workingFolderOf(pid);
    process.runs = fileRunBy(process);
    return process;
}

// A process with its state and what it runs.
std::optional<ProcessInfo> readProcess(int pid) {
    const auto stat = readProcessStat(pid);
    if (!stat) return std::nullopt;
    ProcessInfo info = commandLineOf(pid);
    static_cast<ProcessStat&>(info) = *stat;
    return info;
}

// One look at this user's processes for some applications. A browser runs
// hundreds of processes of one program under one parent, so each command
// line is read once per look, not once for every process that asks about
// its parent.
class ProcessScan {
public:
    ProcessScan() : pids_(ownProcessIDs()) {}

    const std::vector<int>& pids() const { return pids_; }

    // What the process runs; an empty command for another user's process,
    // which no application of this user's is a helper of.
    const ProcessInfo& commandLine(int pid) {
        if (const auto known = commandLines_.find(pid); known != commandLines_.end()) return known->second;
        const bool own = std::binary_search(pids_.begin(), pids_.end(), pid);
        return commandLines_.emplace(pid, own ? commandLineOf(pid) : ProcessInfo{}).first->second;
    }

    // The process's state, read once per look; none when it has gone.
    const std::optional<ProcessStat>& stat(int pid) {
        if (const auto known = stats_.find(pid); known != stats_.end()) return known->second;
        return stats_.emplace(pid, readProcessStat(pid)).first->second;
    }

    // The state of every process of this user's that has not gone.
    std::vector<ProcessStat> stats() {
        std::vector<ProcessStat> all;
        for (const int pid : pids_) {
            if (const auto& state = stat(pid)) all.push_back(*state);
        }
        return all;
    }

    // The process with its state, its command line as read before.
    std::optional<ProcessInfo> process(int pid) {
        const auto& state = stat(pid);
        if (!state) return std::nullopt;
        ProcessInfo info = commandLine(pid);
        static_cast<ProcessStat&>(info) = *state;
        return info;
    }

    // Whether a process may stand for an application: it runs a program, has
    // not ended, and is no helper that a process of the same program started.
    // For an interpreter the program is the script: a Python program started
    // by another Python program is an application of its own, a second
    // process of one script is its helper.
    bool mayBeApplication(const ProcessInfo& process) {
        if (process.executable.empty() || process.hasEnded()) return false;
        const ProcessInfo& parent = commandLine(process.parent);
        if (parent.executable.empty()) return true;
        return parent.runs != process.runs;
    }

private:
    std::vector<int> pids_;
    std::map<int, ProcessInfo> commandLines_;
    std::map<int, std::optional<ProcessStat>> stats_;
};

// What ties processes to entries in one look beyond the files they run:
// the windows, read once for the look; what launchers left in the
// processes' environments, read once per process; and what the workspace
// started.
class LookTies {
public:
    LookTies(const LiveWorkspace::Entries& entries, StartedPrograms started, const std::vector<ProcessStat>& processes)
        : entries_(entries), started_(std::move(started)) {
        for (const auto& window : x11::topLevelWindowMarks()) {
            auto& tied = windowEntries_[window.pid];
            for (const std::size_t entry : entries.windows.entriesOf(window)) {
                if (!entries.applications[entry].isBrowser && std::ranges::find(tied, entry) == tied.end()) tied.push_back(entry);
            }
        }
        for (auto& [pid, tied] : windowEntries_) std::ranges::sort(tied);
        for (const auto& process : processes) {
            const auto start = started_.startOf(process);
            if (start && start->isFirstProcess(process) && !process.hasEnded())
                runningFirstProcesses_.insert(process.pid);
        }
    }

    bool showsWindow(int pid) const { return windowEntries_.contains(pid); }
    bool hasStarts() const { return !started_.empty(); }

    // The entries its windows are tied to, in entry order.
    const std::vector<std::size_t>& windowEntriesOf(int pid) const {
        static const std::vector<std::size_t> none;
        const auto found = windowEntries_.find(pid);
        return found == windowEntries_.end() ? none : found->second;
    }

    // The entry that the launcher that started it named in its environment,
    // unless that is a browser's.
    std::optional<std::size_t> launchedEntryOf(int pid) {
        if (const auto known = launchedEntries_.find(pid); known != launchedEntries_.end()) return known->second;
        std::optional<std::size_t> entry;
        if (const auto variables = readSmallFile(processFolder(pid) + "/environ")) {
            if (const auto file = launchedDesktopFile(*variables, pid)) entry = entries_.entryAt(*file);
        }
        if (entry && entries_.applications[*entry].isBrowser) entry.reset();
        return launchedEntries_.emplace(pid, entry).first->second;
    }

    // What the workspace started that the process stands for: the process
    // it started itself; and, when nothing else ties them to an entry
    // (`tiedOtherwise`), the processes of that session that show a window
    // (a launcher that stays their parent; for an entry that names the class
    // of its windows, only a window of that class, which ties them anyway),
    // or any once the first process has ended (it handed over to them).
    std::optional<Identity> startedAs(const ProcessStat& process, bool tiedOtherwise) const {
        const auto start = started_.startOf(process);
        if (!start) return std::nullopt;
        const bool namesItsWindows = entries_.namesItsWindows(start->bundleIdentifier);
        const bool first = start->isFirstProcess(process);
        const bool handedOver = !runningFirstProcesses_.contains(start->pid);
        const bool showsItsWindow = showsWindow(process.pid) && !namesItsWindows;
        if (!first && (tiedOtherwise || !(showsItsWindow || handedOver))) return std::nullopt;
        return Identity{start->bundleIdentifier, start->name, namesItsWindows};
    }

private:
    const LiveWorkspace::Entries& entries_;
    StartedPrograms started_;
    std::set<int> runningFirstProcesses_;
    std::unordered_map<int, std::vector<std::size_t>> windowEntries_;
    std::unordered_map<int, std::optional<std::size_t>> launchedEntries_;
};

// The entries a process runs the program of, the one that fits it best
// first: those of the very file it runs, by how well its arguments fit
// (beside the best, only those whose fixed arguments it was all given);
// then, with `ties`, those its windows, its environment and its start tie
// it to, and for one that shows a window, those of the parent that started
// it when that shows none (a launcher that stays the parent of the program
// it starts), but for entries that name the class of their windows. A
// supported browser is known by its program alone.
std::vector<Identity> identify(const ProcessInfo& process, const LiveWorkspace::Entries& entries, LookTies* ties,
                               ProcessScan& scan, bool withParent = true) {
    const Command command = commandOf(process);
    if (const ChromiumBrowserKind* browser = browserRunBy(command))
        return {Identity{std::string(browser->bundleIdentifier), std::string(browser->name)}};
    std::vector<Identity> found;
    const auto add = [&](Identity identity) {
        const auto same = [&](const Identity& known) { return known.bundleIdentifier == identity.bundleIdentifier; };
        if (std::ranges::none_of(found, same)) found.push_back(std::move(identity));
    };
    std::vector<std::pair<Fit, const LiveWorkspace::Application*>> byFile;
    for (const auto& application : entries.applications) {
        if (runsProgramOf(process, application)) byFile.emplace_back(fit(application, command.arguments), &application);
    }
    std::ranges::stable_sort(byFile, [](const auto& a, const auto& b) { return a.first > b.first; });
    // Beside the best, the entries whose fixed arguments it was all given:
    // "mousepad" runs no "mousepad --preferences".
    for (const auto& [score, application] : byFile) {
        if (found.empty() || score.givenAll) add(identityOf(*application));
    }
    if (!ties) return found;
    for (const std::size_t entry : ties->windowEntriesOf(process.pid)) add(identityOf(entries.applications[entry]));
    if (const auto entry = ties->launchedEntryOf(process.pid)) add(identityOf(entries.applications[*entry]));
    if (auto started = ties->startedAs(process, !found.empty())) add(std::move(*started));
    if (withParent && ties->showsWindow(process.pid)) {
        const auto parent = scan.process(process.parent);
        if (parent && !ties->showsWindow(parent->pid) && scan.mayBeApplication(*parent) && !browserRunBy(commandOf(*parent))) {
            for (auto& identity : identify(*parent, entries, ties, scan, false)) {
                if (!identity.namesItsWindows) add(std::move(identity));
            }
        }
    }
    return found;
}

bool hasURLScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}
} // namespace

std::shared_ptr<const LiveWorkspace::Entries> LiveWorkspace::applications(bool fresh) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (fresh || !cached_ || now - cachedAt_ > indexLifetime) {
        cached_ = std::make_shared<const Entries>(scanApplications());
        cachedAt_ = now;
    }
    return cached_;
}

std::vector<InstalledApplication> LiveWorkspace::installedApplications() {
    std::vector<InstalledApplication> installed;
    for (const auto& application : applications(true)->applications) installed.push_back(application.installed);
    return installed;
}

std::vector<std::shared_ptr<RunningApplication>> LiveWorkspace::runningApplications() {
    return runningApplicationsMatching([](std::string_view) { return true; });
}

std::vector<std::shared_ptr<RunningApplication>>
LiveWorkspace::runningApplicationsMatching(const BundleIdentifierMatch& matches) {
    auto known = applications(false);
    // The entries are read again when none of them is asked for: a program
    // installed since they were last read, and started moments ago, would
    // otherwise pass for one that does not run.
    if (WantedPrograms(*known, matches).empty()) known = applications(true);
    const WantedPrograms wanted(*known, matches);
    if (wanted.empty()) return {};
    // What the workspace started, taken before the processes are listed: a
    // start added later may have processes the look does not see.
    StartedPrograms started;
    std::uint64_t startsSeen = 0;
    {
        std::lock_guard lock(startedMutex_);
        started = started_;
        startsSeen = started_.added();
    }
    ProcessScan scan;
    std::optional<LookTies> ties;
    if (wanted.tiedAsDesktopsTie()) {
        // Each process's session is read only while something the workspace started may run.
        std::vector<ProcessStat> processes;
        if (!started.empty()) {
            processes = scan.stats();
            started.forgetEnded(processes, startsSeen);
            std::lock_guard lock(startedMutex_);
            started_.forgetEnded(processes, startsSeen);
        }
        ties.emplace(*known, std::move(started), processes);
    }
    // Whether anything beside the file it runs may tie the process to a
    // wanted entry. The processes that show windows are few: each is
    // identified.
    const auto mayBeTied = [&](int pid) {
        if (!ties) return false;
        if (ties->showsWindow(pid)) return true;
        if (const auto& state = ties->hasStarts() ? scan.stat(pid) : std::nullopt) {
            if (const auto started = ties->startedAs(*state, false); started && matches(started->bundleIdentifier)) return true;
        }
        const auto launched = ties->launchedEntryOf(pid);
        return launched && wanted.includes(*launched);
    };

    struct Found {
        std::shared_ptr<RunningApplication> application;
        bool fitsBest;
    };
    std::vector<Found> found;
    for (const int pid : scan.pids()) {
        if (!wanted.mayRunOne(scan.commandLine(pid)) && !mayBeTied(pid)) continue;
        const auto process = scan.process(pid);
        if (!process || !scan.mayBeApplication(*process)) continue;
        const auto identities = identify(*process, *known, ties ? &*ties : nullptr, scan);
        const auto match = std::ranges::find_if(identities, [&](const Identity& identity) { return matches(identity.bundleIdentifier); });
        if (match != identities.end()) found.push_back({runningApplication(*process, *match), match == identities.begin()});
    }
    std::ranges::stable_partition(found, &Found::fitsBest);
    std::vector<std::shared_ptr<RunningApplication>> running;
    running.reserve(found.size());
    for (auto& [application, fitsBest] : found) running.push_back(std::move(application));
    return running;
}

std::shared_ptr<RunningApplication> LiveWorkspace::frontmostApplication() {
    const auto pid = x11::activeWindowProcess();
    if (!pid) return nullptr;
    for (auto& application : runningApplications()) {
        if (application->processIdentifier() == *pid) return application;
    }
    const auto process = readProcess(*pid);
    if (!process) return nullptr;
    return std::make_shared<LiveRunningApplication>(process->pid, process->startTime, std::nullopt, process->command,
                                                    ActivationPolicy::regular);
}

std::optional<std::filesystem::path> LiveWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    const std::string wanted = lowercasedASCII(bundleIdentifier);
    for (const auto& application : applications(true)->applications) {
        if (lowercasedASCII(application.installed.bundleIdentifier) == wanted) return application.installed.location;
    }
    return std::nullopt;
}

std::optional<EntryWithoutCommand> LiveWorkspace::entryMissingItsCommand(std::string_view bundleIdentifier) {
    const std::string wanted = lowercasedASCII(bundleIdentifier);
    const std::string path = searchPath();
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders()) {
        for (const auto& [desktopID, file] : desktopFiles(folder)) {
            // Only the first entry of an id counts, as for the installed ones.
            if (!seen.insert(desktopID).second || lowercasedASCII(desktopIDStem(desktopID)) != wanted) continue;
            const auto entry = DesktopEntry::load(file);
            if (!entry || entry->type != "Application" || entry->hidden) return std::nullopt;
            const auto command = missingCommandOf(*entry, path);
            if (!command) return std::nullopt;
            return EntryWithoutCommand{file, entry->name.empty() ? desktopIDStem(desktopID) : entry->name, *command};
        }
    }
    return std::nullopt;
}

bool LiveWorkspace::canShowWindows() { return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty(); }

std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
LiveWorkspace::openApplication(const std::filesystem::path& location) {
    const auto entry = DesktopEntry::load(location);
    if (!entry) return std::unexpected(WorkspaceError{location.string() + " is not a desktop entry"});
    const auto known = applications(false);
    auto match = std::ranges::find_if(known->applications,
                                      [&](const Application& application) { return application.installed.location == location; });
    std::optional<Application> application;
    if (match != known->applications.end()) application = *match;
    else application = applicationFromEntry(location.filename().string(), location, *entry, searchPath());
    if (!application) return std::unexpected(WorkspaceError{location.string() + " names no program that can be run"});

    // An application that already runs is brought forward, not started twice
    // (a second start of a browser would open another window).
    const std::string& identifier = application->installed.bundleIdentifier;
    for (auto& running : runningApplicationsMatching([&](std::string_view found) { return found == identifier; })) {
        if (running->activationPolicy() == ActivationPolicy::regular) {
            running->activate();
            return running;
        }
    }

    const auto arguments = execArguments(entry->exec);
    if (!arguments) return std::unexpected(WorkspaceError{location.string() + " has no Exec line that can be run"});
    std::filesystem::path folder;
    if (!entry->path.empty() && entry->path.front() == '/') folder = entry->path;
    auto launched = launchDetached(application->program, *arguments, folder, location);
    if (!launched) return std::unexpected(WorkspaceError{launched.error()});
    const auto info = readProcessStat(*launched);
    const unsigned long long startTime = info ? info->startTime : 0;
    if (info) {
        std::lock_guard lock(startedMutex_);
        started_.add({*launched, startTime, info->session, application->installed.bundleIdentifier, application->installed.name});
    }
    return std::make_shared<LiveRunningApplication>(*launched, startTime, application->installed.bundleIdentifier,
                                                    application->installed.name, ActivationPolicy::regular,
                                                    !application->startupWMClass.empty());
}

bool LiveWorkspace::openURL(std::string_view url) {
    // A URL always starts with its scheme, so it can never pass for an option.
    if (!hasURLScheme(url)) return false;
    const auto opener = resolveExecutable("xdg-open", searchPath());
    if (!opener) return false;
    return launchDetached(*opener, {"xdg-open", std::string(url)}).has_value();
}

} // namespace navorel
