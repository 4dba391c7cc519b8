#pragma once

#include "Workspace/Workspace.h"

#include <atomic>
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
    void setFinishedLaunching(bool finished) { finishLaunchingAfter(finished ? 0 : -1); }
    bool isFinishedLaunching() const override;
    int finishedLaunchingChecks() const { return checks_; }

    bool activate() override;
    int activationCount() const { return activations_; }

private:
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> localizedName_;
    mutable std::atomic<int> unfinishedChecksLeft_;
    mutable std::atomic<int> checks_{0};
    std::atomic<int> activations_{0};
};

// A workspace whose applications a test installs, runs and brings forward.
class FakeWorkspace final : public Workspace {
public:
    void install(const std::string& bundleIdentifier, std::filesystem::path location);

    // Adds an application to the end of the running list.
    void addRunning(std::shared_ptr<FakeRunningApplication> application);
    void setFrontmost(std::shared_ptr<RunningApplication> application);

    // What opening an application at `location` does: it starts `launched`
    // (added to the running list when not yet there), or fails with `error`.
    void onOpen(const std::filesystem::path& location, std::shared_ptr<FakeRunningApplication> launched);
    void failOpening(const std::filesystem::path& location, WorkspaceError error);

    std::vector<std::filesystem::path> openedLocations() const;
    std::vector<std::string> locationQueries() const;

    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override;
    std::optional<std::filesystem::path> urlForApplication(std::string_view bundleIdentifier) override;
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path& location) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::filesystem::path, std::less<>> installed_;
    std::vector<std::shared_ptr<RunningApplication>> running_;
    std::shared_ptr<RunningApplication> frontmost_;
    std::map<std::filesystem::path, std::shared_ptr<FakeRunningApplication>> launches_;
    std::map<std::filesystem::path, WorkspaceError> openFailures_;
    std::vector<std::filesystem::path> opened_;
    std::vector<std::string> queries_;
};

} // namespace navorel
