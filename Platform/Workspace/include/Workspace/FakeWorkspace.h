#pragma once

#include "Workspace/Workspace.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace navorel {

// A running application whose state a test sets.
class FakeRunningApplication final : public RunningApplication {
public:
    FakeRunningApplication(std::optional<std::string> bundleIdentifier, std::optional<std::string> localizedName,
                           bool finishedLaunching = true);

    std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string> localizedName() const override { return localizedName_; }

    // Answers false for the first `checks` reads, then true; a negative
    // count never finishes.
    void finishLaunchingAfter(int checks);
    bool isFinishedLaunching() const override;

    // From then on it has ended: it never finishes launching and leaves the
    // workspace's running list.
    void terminate() { terminated_ = true; }
    bool isTerminated() const override { return terminated_; }

    ActivationPolicy activationPolicy() const override { return policy_; }
    void setActivationPolicy(ActivationPolicy policy) { policy_ = policy; }
    int processIdentifier() const override { return processIdentifier_; }
    void setProcessIdentifier(int pid) { processIdentifier_ = pid; }

    bool activate() override;
    int activationCount() const { return activations_; }
    // Runs at every activation, as a window manager handing it the focus would.
    void setOnActivation(std::function<void()> hook);

    bool windowMayFollowItsEnd() const override { return windowMayFollow_; }
    void setWindowMayFollowItsEnd(bool may) { windowMayFollow_ = may; }

private:
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> localizedName_;
    mutable std::atomic<int> unfinishedChecksLeft_;
    std::atomic<int> activations_{0};
    std::atomic<ActivationPolicy> policy_{ActivationPolicy::regular};
    std::atomic<int> processIdentifier_{0};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> windowMayFollow_{false};
    std::function<void()> onActivation_;
};

// A workspace whose applications a test installs, runs and brings forward.
class FakeWorkspace final : public Workspace {
public:
    // Adds an installed application; without a name it is named after the
    // location's file name without extension. One identifier may be
    // installed several times; lookups answer the first.
    void install(const std::string& bundleIdentifier, std::filesystem::path location, std::string name = {});

    // Adds an entry that names no installed application, its command being missing.
    void installWithoutCommand(const std::string& bundleIdentifier, EntryWithoutCommand entry);

    // Adds an application to the end of the running list, which it leaves
    // once it has terminated.
    void addRunning(std::shared_ptr<FakeRunningApplication> application);
    void setFrontmost(std::shared_ptr<RunningApplication> application);

    // What opening an application at `location` does: it starts `launched`
    // (added to the running list when not yet there), or fails with `error`.
    void onOpen(const std::filesystem::path& location, std::shared_ptr<FakeRunningApplication> launched);
    void failOpening(const std::filesystem::path& location, WorkspaceError error);

    // What `canShowWindows` answers (true until set).
    void setCanShowWindows(bool can);

    // How often every running application was asked for: what costs the
    // live workspace a look at every process of the user. Asking for those
    // that show a window does not count (this workspace answers all of the
    // program's, which the interface allows).
    int looksAtEveryProcess() const;

    std::vector<std::filesystem::path> openedLocations() const;
    std::vector<std::string> locationQueries() const;
    std::vector<std::string> openedURLs() const;

    std::vector<InstalledApplication> installedApplications() override;
    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override;
    std::vector<std::shared_ptr<RunningApplication>>
    runningApplicationsShowingWindows(const BundleIdentifierMatch& matches) override;
    std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) override;
    std::optional<EntryWithoutCommand> entryMissingItsCommand(std::string_view bundleIdentifier) override;
    bool canShowWindows() override;
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) override;
    bool openURL(std::string_view url) override;

private:
    mutable std::mutex mutex_;
    std::vector<InstalledApplication> installed_;
    std::map<std::string, EntryWithoutCommand, std::less<>> withoutCommand_;
    std::vector<std::shared_ptr<FakeRunningApplication>> running_;
    std::shared_ptr<RunningApplication> frontmost_;
    std::map<std::filesystem::path, std::shared_ptr<FakeRunningApplication>> launches_;
    std::map<std::filesystem::path, WorkspaceError> openFailures_;
    std::vector<std::filesystem::path> opened_;
    std::vector<std::string> queries_;
    std::vector<std::string> urls_;
    bool canShowWindows_ = true;
    int looksAtEveryProcess_ = 0;

    std::vector<std::shared_ptr<RunningApplication>> running() const;
};

} // namespace navorel
