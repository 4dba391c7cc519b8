#pragma once

#include "Workspace/StartedPrograms.h"
#include "Workspace/Workspace.h"

#include <chrono>
#include <memory>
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
// interpreter. A process runs an entry's program when it runs that very
// file: the paths are compared with links followed (an entry's bare command
// found through PATH, a script relative to the entry's Path, a process's
// relative script to its working folder), never the file names, so programs
// of one name in different folders are never taken for each other, and an
// entry whose script is missing runs no process. Many programs start
// through a launcher or a wrapper that runs another file, so a process also
// runs an entry's program as desktops tie them (see DesktopTies.h): when one
// of its windows is tied to the entry, when the launcher that started it
// left the entry in its environment, and when the workspace started it from
// the entry: the process it started and, where no other tie names them, the
// processes of its session that show a window, or all of them once that
// process has ended. A process that shows a window also runs what the
// parent that started it runs when that shows none (a launcher that stays
// the parent). An entry that names the class of its windows
// (StartupWMClass) gets only windows of that class from its session and its
// launcher: an office suite shows windows of its own (a first start's
// profile window) before its document. A supported browser is known by its
// program alone.
//
// A process may run the programs of several entries. The one that fits it
// best names it: the entries of the very file it runs, the one whose
// arguments the process was given, most of them, first (so
// "mousepad --preferences" is the settings entry and "mousepad" the editor;
// among equals the first in id order; arguments only choose: a program
// started without its entry's fixed arguments is still that entry's), then
// those its windows, its environment and its start tie it to. Looked for by
// an entry, a process counts whichever entry fits it best (but for another
// entry of the file it runs whose fixed arguments it was not given: the
// editor's process is not its settings), named as that entry, after the
// processes that entry fits best.
// A program that already runs is brought forward rather than started again. The frontmost application owns the
// X11 active window; without a display there is none. Launching runs the
// entry's Exec line without its field codes, and never through a shell,
// marking it in the program's environment as GIO's launchers do.
class LiveWorkspace final : public Workspace {
public:
    std::vector<InstalledApplication> installedApplications() override;
    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override;
    // Reads which program each process runs, and everything else only of
    // the processes that may run one of the wanted applications' programs;
    // windows and environments only when one of those is no browser.
    std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(const BundleIdentifierMatch& matches) override;
    std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) override;
    std::optional<EntryWithoutCommand> entryMissingItsCommand(std::string_view bundleIdentifier) override;
    // An X display or a Wayland one is named ($DISPLAY, $WAYLAND_DISPLAY).
    bool canShowWindows() override;
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) override;
    // Hands URLs with a scheme to xdg-open.
    bool openURL(std::string_view url) override;

    struct Application {
        InstalledApplication installed;
        // What its windows name it by: its desktop-file id without
        // ".desktop" and its StartupWMClass.
        std::string desktopID;
        std::string startupWMClass;
        bool isBrowser = false;
        std::filesystem::path program;  // the resolved executable of its Exec line
        // What identifies its processes: the script when the program is an
        // interpreter given one, else the program; and its canonical path,
        // empty when it leads to no file.
        std::filesystem::path runs;
        std::filesystem::path canonicalRuns;
        // The Exec line's arguments after what it runs.
        std::vector<std::string> arguments;
    };

    // The applications of one reading of the entries, indexed for looks.
    struct Entries;

private:
    std::shared_ptr<const Entries> applications(bool fresh);

    std::mutex mutex_;
    std::shared_ptr<const Entries> cached_;
    std::chrono::steady_clock::time_point cachedAt_{};

    std::mutex startedMutex_;
    StartedPrograms started_;
};

} // namespace navorel
