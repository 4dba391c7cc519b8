#pragma once

#include "Workspace/Workspace.h"

#include <memory>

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
// application's program as desktops find it, by the rules of
// src/Identification.cpp in their order; helpers started by a process of the
// same program are left out. A process may run the programs of several
// entries; the first its rules find names it. A look answers first the
// processes that the applications it asks for name so, then those that run
// their programs only besides another's (the editor's settings entry runs
// the editor's file; the editor's process is the editor), each part in
// process-id order. What a look reads of each process is kept for the next
// while the process runs the same program (src/KnownProcesses.h): beside
// thousands of idle processes a look reads little more than which program
// file each runs.
//
// A program that already runs is brought forward rather than started
// again. The frontmost application owns the X11 active window; without a
// display there is none. Launching runs the entry's Exec line without its
// field codes, and never through a shell, marking it in the program's
// environment as GIO's launchers do.
class LiveWorkspace final : public Workspace {
public:
    LiveWorkspace();
    ~LiveWorkspace() override;

    std::vector<InstalledApplication> installedApplications() override;
    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override;
    // Reads which program each process runs, and everything else only of
    // the processes that may run one of the wanted applications' programs;
    // windows and environments only when one of those is no browser.
    std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(const BundleIdentifierMatch& matches) override;
    // Reads the windows, and only the processes that show one.
    std::vector<std::shared_ptr<RunningApplication>>
    runningApplicationsShowingWindows(const BundleIdentifierMatch& matches) override;
    std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) override;
    std::optional<EntryWithoutCommand> entryMissingItsCommand(std::string_view bundleIdentifier) override;
    // An X display or a Wayland one is named ($DISPLAY, $WAYLAND_DISPLAY).
    bool canShowWindows() override;
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) override;
    // Hands URLs with a scheme to xdg-open.
    bool openURL(std::string_view url) override;

private:
    // The entries read lately, what looks read of the processes, and what
    // the workspace started.
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace navorel
