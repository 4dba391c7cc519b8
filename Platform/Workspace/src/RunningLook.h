#pragma once

#include "InstalledEntries.h"
#include "KnownProcesses.h"
#include "Workspace/StartedPrograms.h"
#include "Workspace/Workspace.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace navorel {

// The programs the workspace started, shared by its starts and its looks.
struct SharedStarts {
    std::mutex mutex;
    StartedPrograms starts;
};

// Which processes a look considers.
enum class LookScope {
    // Every process of this user's.
    everyProcess,
    // Those that show a window: enough for a wait for a program's window,
    // and read without a look at every process.
    processesShowingWindows,
};

// One look at the running processes for the applications `matches` accepts:
// of each process it reads what settles it most cheaply (whether it shows
// a window, the program file it runs, whether the workspace started it)
// before its command line, and the environment only of those a launcher's
// mark could still tie to one of them. In process-id order, those the
// applications fit best first (see LiveWorkspace.h).
std::vector<std::shared_ptr<RunningApplication>> lookForRunning(const InstalledEntries& entries,
                                                                 const BundleIdentifierMatch& matches, LookScope scope,
                                                                 KnownProcesses& known, SharedStarts& started);

// The process `pid` as an application: named as the applications that fit
// it best when it runs one, else by its kernel name, without an identifier.
// None when it has gone.
std::shared_ptr<RunningApplication> applicationOfProcess(int pid, const InstalledEntries& entries, KnownProcesses& known,
                                                         SharedStarts& started);

} // namespace navorel
