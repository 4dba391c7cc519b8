#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// How an application takes part in the desktop: an ordinary one with windows
// the user works in, an accessory without (a headless browser), or a process
// that never comes forward.
enum class ActivationPolicy { regular, accessory, prohibited };

// One running application as the workspace sees it. A handle stays tied to
// its process: whether it has finished launching is read anew on every call.
class RunningApplication {
public:
    virtual ~RunningApplication() = default;

    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual std::optional<std::string> localizedName() const = 0;
    virtual bool isFinishedLaunching() const = 0;
    // Whether its process has ended (a later process with its id is another).
    virtual bool isTerminated() const = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual int processIdentifier() const = 0;
    // Whether its program's window may still show once this process has
    // ended: a launcher whose entry names the class of the program's
    // windows may hand the start to a copy that runs already, which shows
    // that window.
    virtual bool windowMayFollowItsEnd() const { return false; }

    // Brings the application's windows forward; false when it could not.
    virtual bool activate() = 0;
};

// One installed application: its bundle identifier, the name it is
// installed under, and where it lies (the location `openApplication` takes).
struct InstalledApplication {
    std::string bundleIdentifier;
    std::string name;
    std::filesystem::path location;

    friend bool operator==(const InstalledApplication&, const InstalledApplication&) = default;
};

// A desktop entry that is no installed application only because the
// command it runs (its TryExec or the program of its Exec line) is missing,
// as a program's entry left behind when the program was removed is.
struct EntryWithoutCommand {
    std::filesystem::path location;
    std::string name;
    std::string command;

    friend bool operator==(const EntryWithoutCommand&, const EntryWithoutCommand&) = default;
};

// Why the workspace could not open an application.
struct WorkspaceError {
    std::string description;
};

inline std::string localizedDescription(const WorkspaceError& error) { return error.description; }

using BundleIdentifierMatch = std::function<bool(std::string_view bundleIdentifier)>;

// The desktop's applications: which are installed, which run, which is in
// front, and launching or bringing one forward.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application in front, if any.
    virtual std::shared_ptr<RunningApplication> frontmostApplication() = 0;

    // Every installed application, in the workspace's own order.
    virtual std::vector<InstalledApplication> installedApplications() = 0;

    // Every running application, in the workspace's own order.
    virtual std::vector<std::shared_ptr<RunningApplication>> runningApplications() = 0;

    // The running applications whose bundle identifier `matches` accepts, in
    // the order of `runningApplications()`, which by default it filters. A
    // workspace that can find them without identifying every process of the
    // user (on a busy desktop that takes longer than the browser action that
    // asked) does so.
    virtual std::vector<std::shared_ptr<RunningApplication>>
    runningApplicationsMatching(const BundleIdentifierMatch& matches);

    // Of them, at least those that show a window, in the same order. A
    // workspace that can find those from the windows, without a look at
    // every process, answers them alone: a wait for a program's window asks
    // several times a second. By default, all of them.
    virtual std::vector<std::shared_ptr<RunningApplication>>
    runningApplicationsShowingWindows(const BundleIdentifierMatch& matches);

    // Where the installed application with this bundle identifier lies.
    virtual std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) = 0;

    // The entry that would be the installed application with this bundle
    // identifier but for its missing command; none by default.
    virtual std::optional<EntryWithoutCommand> entryMissingItsCommand(std::string_view bundleIdentifier);

    // Whether a program started now has a display to show its windows on.
    virtual bool canShowWindows() = 0;

    // Launches the application at `location`, or brings it forward when it
    // already runs; blocks until the launch has been started.
    virtual std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) = 0;

    // Hands a URL to the desktop's handler for its scheme; false when it
    // could not be handed over.
    virtual bool openURL(std::string_view url) = 0;

protected:
    // Those of `running` whose bundle identifier `matches` accepts, in order.
    static std::vector<std::shared_ptr<RunningApplication>>
    onlyMatching(std::vector<std::shared_ptr<RunningApplication>> running, const BundleIdentifierMatch& matches);
};

// The process's workspace.
struct WorkspaceKey {
    using Value = std::shared_ptr<Workspace>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
