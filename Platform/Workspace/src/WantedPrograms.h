#pragma once

#include "BrowserModel/ChromiumBrowserKind.h"
#include "InstalledEntries.h"
#include "ProcessCommand.h"
#include "Workspace/Workspace.h"

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace navorel {

// The programs that processes of some applications run: those of the
// browsers among them and of their desktop entries. A process that runs none
// of them, and that nothing else ties to one, can be passed over without
// identifying it.
class WantedPrograms {
public:
    WantedPrograms(const InstalledEntries& entries, const BundleIdentifierMatch& identifierMatches);

    bool empty() const { return browsers_.empty() && !anyEntry_; }
    // Whether one of them is no supported browser. A browser is known by its
    // program alone; the others also by what desktops tie to them (windows,
    // launchers' marks, the workspace's own starts).
    bool includesNonBrowser() const { return includesNonBrowser_; }
    bool includes(std::size_t entry) const { return wanted_[entry]; }

    // Whether telling if a process runs one of them takes its command line
    // (a browser is known by the name it was started as, too); else its
    // program file tells, but for an interpreter's (see `mayRunOne`).
    bool needsCommandLines() const { return !browsers_.empty(); }
    // Whether the process runs a program by which identification could name
    // it one of them by the file it runs. Which browser a program is, is
    // worked out once for each program file and name it was started as:
    // thousands of processes run a few programs.
    bool mayRunOne(const CommandLine& process);
    // The same for a process that runs `executable`, an interpreter's
    // process aside: true when its file is one of theirs.
    bool runsOneOf(const std::filesystem::path& executable) const { return files_.contains(executable.native()); }

private:
    std::vector<const ChromiumBrowserKind*> browsers_;
    std::vector<bool> wanted_;
    std::vector<const InstalledEntry*> byFile_;
    // Compared as texts: the paths are canonical, and a look compares every
    // process's program file with them.
    std::unordered_set<std::string> files_;
    std::unordered_map<std::string, const ChromiumBrowserKind*> browserByNames_;
    bool anyEntry_ = false;
    bool includesNonBrowser_ = false;
};

} // namespace navorel
