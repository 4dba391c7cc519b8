#pragma once

#include "Workspace/Workspace.h"

#include <chrono>
#include <mutex>

namespace navorel {

// The Linux desktop as a workspace.
//
// Installed applications are the desktop entries (Type=Application, not
// Hidden) under $XDG_DATA_HOME/applications and each of
// $XDG_DATA_DIRS/applications, the first entry of a desktop-file id
// winning; an entry whose TryExec or Exec program is not an executable file
// does not count. An entry's bundle identifier is its desktop-file id
// without ".desktop", its location the entry's file; the supported browsers
// are known by their own bundle identifiers and names instead. A look for
// running applications reuses the entries read up to a few seconds before,
// unless none of them is one it asks for.
//
// Running applications are this user's processes that run an installed
// application's program (helpers started by a process of the same program
// are left out), in process-id order. A process that an interpreter (sh,
// bash, python) runs a script in is known by the script, never by the
// interpreter. A process runs an entry's program only when it runs that
// very file: the paths are compared with links followed (an entry's bare
// command found through PATH, a script relative to the entry's Path, a
// process's relative script to its working folder), never the file names,
// so programs of one name in different folders are never taken for each
// other, and an entry whose script is missing runs no process. Of the entries that run a process's program, the one whose
// arguments the process was given, most of them, names it (so
// "mousepad --preferences" is the settings entry and "mousepad" the editor);
// among equals the first in id order. Arguments only choose: a program
// started without its entry's fixed arguments is still that entry's.
// A program that already runs is brought forward rather than started again. The frontmost application owns the
// X11 active window; without a display there is none. Launching runs the
// entry's Exec line without its field codes, and never through a shell.
class LiveWorkspace final : public Workspace {
public:
    std::vector<InstalledApplication> installedApplications() override;
    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override;
    // Reads only which program each process runs, and everything else only
    // of the processes that run one of the wanted applications' programs.
    std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(const BundleIdentifierMatch& matches) override;
    std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) override;
    // An X display or a Wayland one is named ($DISPLAY, $WAYLAND_DISPLAY).
    bool canShowWindows() override;
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) override;
    // Hands URLs with a scheme to xdg-open.
    bool openURL(std::string_view url) override;

    struct Application {
        InstalledApplication installed;
        std::filesystem::path program;  // the resolved executable of its Exec line
        // What identifies its processes: the script when the program is an
        // interpreter given one, else the program; and its canonical path,
        // empty when it leads to no file.
        std::filesystem::path runs;
        std::filesystem::path canonicalRuns;
        // The Exec line's arguments after what it runs.
        std::vector<std::string> arguments;
    };

private:
    std::vector<Application> applications(bool fresh);

    std::mutex mutex_;
    std::vector<Application> cached_;
    std::chrono::steady_clock::time_point cachedAt_{};
    bool hasCache_ = false;
};

} // namespace navorel
