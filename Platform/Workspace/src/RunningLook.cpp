#include "RunningLook.h"

#include "Identification.h"
#include "LiveRunningApplication.h"
#include "LookTies.h"
#include "WantedPrograms.h"
#include "X11Windows.h"

#include <algorithm>

namespace navorel {

namespace {

std::shared_ptr<RunningApplication> runningApplication(const ProcessInfo& process, const Identity& identity) {
    return std::make_shared<LiveRunningApplication>(process.pid, process.startTime, identity.bundleIdentifier, identity.name,
                                                    isHeadless(process) ? ActivationPolicy::accessory
                                                                        : ActivationPolicy::regular);
}

// What the workspace started, taken before the processes are listed (a
// start added later may have processes the look does not see). A look at
// every process forgets the starts that have none left; it reads the state
// only of the processes they may still have (see StartedPrograms::mayConcern),
// known by the session each was first seen in.
StartedPrograms currentStarts(SharedStarts& shared, KnownProcesses::Look& processes, LookScope scope) {
    StartedPrograms started;
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(shared.mutex);
        started = shared.starts;
        seen = shared.starts.added();
    }
    if (started.empty() || scope != LookScope::everyProcess) return started;
    std::vector<ProcessStat> theirs;
    for (const int pid : processes.ownProcesses()) {
        const auto session = processes.session(pid);
        if (!session || !started.mayConcern(pid, *session)) continue;
        if (const auto& state = processes.stat(pid)) theirs.push_back(*state);
    }
    started.forgetEnded(theirs, seen);
    std::lock_guard lock(shared.mutex);
    shared.starts.forgetEnded(theirs, seen);
    return started;
}

class Look {
public:
    Look(const InstalledEntries& entries, const BundleIdentifierMatch& matches, LookScope scope, KnownProcesses& known,
         SharedStarts& shared)
        : entries_(entries), matches_(matches), wanted_(entries, matches), processes_(known) {
        if (wanted_.empty()) return;
        const bool tiesCount = wanted_.includesNonBrowser();
        if (tiesCount || scope == LookScope::processesShowingWindows) windows_ = x11::topLevelWindowMarks();
        if (tiesCount) ties_.emplace(entries, currentStarts(shared, processes_, scope), windows_);
    }

    // The processes a look at every process considers, in id order.
    const std::vector<int>& everyProcess() { return processes_.ownProcesses(); }
    // Those that show a window, in id order.
    std::vector<int> processesShowingWindows() const {
        std::vector<int> pids;
        for (const auto& window : windows_) pids.push_back(window.pid);
        std::ranges::sort(pids);
        pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
        return pids;
    }

    // The wanted applications among `candidates`, passing over those that
    // cannot be one (see `mayStandForWanted`) when `filter` says so.
    std::vector<std::shared_ptr<RunningApplication>> found(const std::vector<int>& candidates, bool filter) {
        if (wanted_.empty()) return {};
        struct Found {
            std::shared_ptr<RunningApplication> application;
            bool fitsBest;
        };
        std::vector<Found> found;
        IdentificationLook look{entries_, processes_, ties_ ? &*ties_ : nullptr};
        for (const int pid : candidates) {
            if (filter ? !mayStandForWanted(pid) : !processes_.isOwn(pid)) continue;
            const auto process = processes_.process(pid);
            if (!process || !mayBeApplication(*process, processes_)) continue;
            const auto identities = identify(*process, look);
            const auto match =
                std::ranges::find_if(identities, [&](const Identity& identity) { return matches_(identity.bundleIdentifier); });
            if (match != identities.end()) found.push_back({runningApplication(*process, *match), match == identities.begin()});
        }
        // Those the applications fit best first, each part in id order.
        std::ranges::stable_partition(found, &Found::fitsBest);
        std::vector<std::shared_ptr<RunningApplication>> running;
        running.reserve(found.size());
        for (auto& [application, fitsBest] : found) running.push_back(std::move(application));
        return running;
    }

    KnownProcesses::Look& processes() { return processes_; }

private:
    // Whether the process may be one of the wanted applications', asked in
    // the order that settles most processes most cheaply: its windows (one
    // read for the look), the program file it runs (read for every look
    // anyway), the workspace's starts (its session, read once for its
    // life), and only then the mark a launcher may have left in its
    // environment (read once for as long as it runs one program).
    bool mayStandForWanted(int pid) {
        if (ties_ && ties_->showsWindow(pid)) return true;
        if (runsWanted(pid)) return true;
        if (!ties_) return false;
        if (ties_->hasStarts()) {
            const auto session = processes_.session(pid);
            if (session && ties_->started().mayConcern(pid, *session)) {
                if (const auto& state = processes_.stat(pid)) {
                    const auto started = ties_->startedAs(*state, false, processes_);
                    if (started && matches_(started->bundleIdentifier)) return true;
                }
            }
        }
        const auto launched = ties_->launchedEntryOf(pid, processes_);
        return launched && wanted_.includes(*launched);
    }

    // Whether it runs a wanted program's file: its program file tells, but
    // for an interpreter (the script does) and where a browser may be
    // wanted (the name it was started as does too).
    bool runsWanted(int pid) {
        const auto& executable = processes_.executable(pid);
        if (executable.empty()) return false;
        if (!wanted_.needsCommandLines() && !processes_.runsInterpreter(pid)) return wanted_.runsOneOf(executable);
        return wanted_.mayRunOne(processes_.commandLine(pid));
    }

    const InstalledEntries& entries_;
    const BundleIdentifierMatch& matches_;
    WantedPrograms wanted_;
    KnownProcesses::Look processes_;
    std::vector<WindowMarks> windows_;
    std::optional<LookTies> ties_;
};

} // namespace

std::vector<std::shared_ptr<RunningApplication>> lookForRunning(const InstalledEntries& entries,
                                                                 const BundleIdentifierMatch& matches, LookScope scope,
                                                                 KnownProcesses& known, SharedStarts& started) {
    Look look(entries, matches, scope, known, started);
    if (scope == LookScope::everyProcess) return look.found(look.everyProcess(), true);
    return look.found(look.processesShowingWindows(), false);
}

std::shared_ptr<RunningApplication> applicationOfProcess(int pid, const InstalledEntries& entries, KnownProcesses& known,
                                                         SharedStarts& started) {
    const BundleIdentifierMatch any = [](std::string_view) { return true; };
    Look look(entries, any, LookScope::processesShowingWindows, known, started);
    if (auto found = look.found({pid}, false); !found.empty()) return found.front();
    const auto& process = look.processes().stat(pid);
    if (!process) return nullptr;
    return std::make_shared<LiveRunningApplication>(process->pid, process->startTime, std::nullopt, process->command,
                                                    ActivationPolicy::regular);
}

} // namespace navorel
