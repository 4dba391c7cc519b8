/*
 * An in-memory workspace for tests. A test sets up its installed applications, running
 * applications, frontmost application and launch outcomes, and the workspace queries hand them
 * back while recording what was asked for later checks. One mutex guards all its state, and each
 * method copies out its result under it. FakeRunningApplication counts activations and runs an
 * optional hook on each. It can report itself unfinished for a set number of checks before it
 * finishes launching.
 */
#include "Workspace/FakeWorkspace.h"

#include <algorithm>

namespace navorel {

// -1 means launching never finishes unless finishLaunchingAfter sets a count; 0 means finished.
FakeRunningApplication::FakeRunningApplication(std::optional<std::string> bundleIdentifier,
                                               std::optional<std::string> localizedName, bool finishedLaunching)
    : bundleIdentifier_(std::move(bundleIdentifier)),
      localizedName_(std::move(localizedName)),
      unfinishedChecksLeft_(finishedLaunching ? 0 : -1) {}

// With checks = 2 the first two isFinishedLaunching calls return false and the third true; a
// negative count keeps it unfinished.
void FakeRunningApplication::finishLaunchingAfter(int checks) { unfinishedChecksLeft_ = checks; }

bool FakeRunningApplication::isFinishedLaunching() const {
    // A terminated application never counts as finished.
    if (terminated_) return false;
    int left = unfinishedChecksLeft_.load();
    // The compare-exchange takes off at most one check per call, even under concurrent callers; on
    // failure `left` is reloaded, and the loop ends once it is 0 or negative.
    while (left > 0) {
        if (unfinishedChecksLeft_.compare_exchange_weak(left, left - 1)) return false;
    }
    // After the countdown 0 answers finished, while -1 stays unfinished for good.
    return left == 0;
}

bool FakeRunningApplication::activate() {
    ++activations_;
    // The hook runs after the count is raised, on the caller's thread and outside any lock.
    if (onActivation_) onActivation_();
    return true;
}

void FakeRunningApplication::setOnActivation(std::function<void()> hook) { onActivation_ = std::move(hook); }

void FakeWorkspace::install(const std::string& bundleIdentifier, std::filesystem::path location, std::string name) {
    // Without a name the location's stem serves: "/opt/apps/Foo.desktop" gives "Foo".
    if (name.empty()) name = location.stem().string();
    std::lock_guard lock(mutex_);
    // Duplicates are kept; urlForApplication finds the first of a bundle identifier.
    installed_.push_back({bundleIdentifier, std::move(name), std::move(location)});
}

void FakeWorkspace::installWithoutCommand(const std::string& bundleIdentifier, EntryWithoutCommand entry) {
    std::lock_guard lock(mutex_);
    // A second entry for the same bundle identifier replaces the first.
    withoutCommand_.insert_or_assign(bundleIdentifier, std::move(entry));
}

std::optional<EntryWithoutCommand> FakeWorkspace::entryMissingItsCommand(std::string_view bundleIdentifier) {
    std::lock_guard lock(mutex_);
    const auto found = withoutCommand_.find(bundleIdentifier);
    if (found == withoutCommand_.end()) return std::nullopt;
    return found->second;
}

std::vector<InstalledApplication> FakeWorkspace::installedApplications() {
    std::lock_guard lock(mutex_);
    return installed_;
}

void FakeWorkspace::addRunning(std::shared_ptr<FakeRunningApplication> application) {
    std::lock_guard lock(mutex_);
    running_.push_back(std::move(application));
}

void FakeWorkspace::setFrontmost(std::shared_ptr<RunningApplication> application) {
    std::lock_guard lock(mutex_);
    frontmost_ = std::move(application);
}

void FakeWorkspace::onOpen(const std::filesystem::path& location, std::shared_ptr<FakeRunningApplication> launched) {
    std::lock_guard lock(mutex_);
    // One launch per location; a later call replaces the earlier one.
    launches_[location] = std::move(launched);
}

void FakeWorkspace::failOpening(const std::filesystem::path& location, WorkspaceError error) {
    std::lock_guard lock(mutex_);
    openFailures_[location] = std::move(error);
}

std::vector<std::filesystem::path> FakeWorkspace::openedLocations() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

std::vector<std::string> FakeWorkspace::openedURLs() const {
    std::lock_guard lock(mutex_);
    return urls_;
}

bool FakeWorkspace::openURL(std::string_view url) {
    std::lock_guard lock(mutex_);
    urls_.emplace_back(url);
    return true;
}

std::vector<std::string> FakeWorkspace::locationQueries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

std::shared_ptr<RunningApplication> FakeWorkspace::frontmostApplication() {
    std::lock_guard lock(mutex_);
    return frontmost_;
}

// Takes the lock itself, so callers must not hold mutex_, which is not recursive.
std::vector<std::shared_ptr<RunningApplication>> FakeWorkspace::running() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<RunningApplication>> running;
    for (const auto& application : running_) {
        if (!application->isTerminated()) running.push_back(application);
    }
    return running;
}

std::vector<std::shared_ptr<RunningApplication>> FakeWorkspace::runningApplications() {
    {
        std::lock_guard lock(mutex_);
        ++looksAtEveryProcess_;
    }
    return running();
}

std::vector<std::shared_ptr<RunningApplication>>
FakeWorkspace::runningApplicationsShowingWindows(const BundleIdentifierMatch& matches) {
    // Unlike runningApplications, this does not count as a look at every process.
    return onlyMatching(running(), matches);
}

int FakeWorkspace::looksAtEveryProcess() const {
    std::lock_guard lock(mutex_);
    return looksAtEveryProcess_;
}

std::optional<std::filesystem::path> FakeWorkspace::urlForApplication(std::string_view bundleIdentifier) {
    std::lock_guard lock(mutex_);
    // Every query is recorded, including ones that find nothing.
    queries_.emplace_back(bundleIdentifier);
    auto it = std::find_if(installed_.begin(), installed_.end(), [&](const InstalledApplication& application) {
        return application.bundleIdentifier == bundleIdentifier;
    });
    if (it == installed_.end()) return std::nullopt;
    return it->location;
}

void FakeWorkspace::setCanShowWindows(bool can) {
    std::lock_guard lock(mutex_);
    canShowWindows_ = can;
}

bool FakeWorkspace::canShowWindows() {
    std::lock_guard lock(mutex_);
    return canShowWindows_;
}

std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
FakeWorkspace::openApplication(const std::filesystem::path& location) {
    std::lock_guard lock(mutex_);
    opened_.push_back(location);
    // The location is recorded as opened even when opening fails; a configured failure wins over a
    // configured launch.
    if (auto failure = openFailures_.find(location); failure != openFailures_.end()) {
        return std::unexpected(failure->second);
    }
    auto launch = launches_.find(location);
    if (launch == launches_.end()) {
        // A location with neither a failure nor a launch set fails with a generic error.
        return std::unexpected(WorkspaceError{"The application at " + location.string() + " could not be opened."});
    }
    // The launched application joins running_ only once, so repeated opens return the same
    // instance without listing it twice.
    if (std::find(running_.begin(), running_.end(), launch->second) == running_.end()) {
        running_.push_back(launch->second);
    }
    return launch->second;
}

} // namespace navorel
