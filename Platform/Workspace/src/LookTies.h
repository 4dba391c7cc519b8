#pragma once

#include "InstalledEntries.h"
#include "KnownProcesses.h"
#include "Workspace/DesktopTies.h"
#include "Workspace/StartedPrograms.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace navorel {

// The application a process is found to run.
struct Identity {
    std::string bundleIdentifier;
    std::string name;
    // Whether its entry names the class of its windows (StartupWMClass):
    // then only windows of that class are its program's.
    bool namesItsWindows = false;
};

Identity identityOf(const InstalledEntry& entry);

// What ties processes to entries in one look beyond the files they run:
// the windows, read once for the look; what launchers left in the
// processes' environments; and what the workspace started.
class LookTies {
public:
    LookTies(const InstalledEntries& entries, StartedPrograms started, const std::vector<WindowMarks>& windows);

    bool showsWindow(int pid) const { return windowEntries_.contains(pid); }
    bool hasStarts() const { return !started_.empty(); }
    const StartedPrograms& started() const { return started_; }

    // The entries its windows are tied to, in entry order; browsers' aside.
    const std::vector<std::size_t>& windowEntriesOf(int pid) const;

    // The entry that the launcher that started it named in its environment,
    // unless that is a browser's.
    std::optional<std::size_t> launchedEntryOf(int pid, KnownProcesses::Look& processes) const;

    // What the workspace started that the process stands for: the process
    // it started itself; and, when nothing else ties them to an entry
    // (`tiedOtherwise`), the processes of that session that show a window
    // (a launcher that stays their parent; for an entry that names the class
    // of its windows, only a window of that class, which ties them anyway),
    // or any once the first process has ended (it handed over to them).
    std::optional<Identity> startedAs(const ProcessStat& process, bool tiedOtherwise, KnownProcesses::Look& processes) const;

private:
    const InstalledEntries& entries_;
    StartedPrograms started_;
    std::unordered_map<int, std::vector<std::size_t>> windowEntries_;
};

} // namespace navorel
