/*
 * Makes each change to the persisted browser states and window names inside the shared value's
 * withLock, and the tests show each such change reaching the store. A status change then posts a
 * recompute of the application state's permissions flag to the main executor. The post happens
 * after the lock is released, so the queued recompute reads the new value.
 */
#include "State/UserDefaultsManager.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "State/AppState.h"
#include "State/SharedKeys.h"

#include <algorithm>

namespace navorel {

namespace {
void recomputePermissionsOnMain() {
    // Always posts and never runs inline, even on the main thread, so each status change adds
    // exactly one pending task.
    dependency<MainExecutorKey>()->post([] { AppState::shared().recomputeAllPermissionsGranted(); });
}
} // namespace

UserDefaultsManager& UserDefaultsManager::shared() {
    static UserDefaultsManager manager;
    return manager;
}

void UserDefaultsManager::resetBrowserStates() {
    for (const auto& browser : supportedBrowsers()) {
        // One lock and one post per supported browser, six of each with six browsers; entries of
        // other browsers are not touched.
        browserStatesKey().withLock([&](BrowserStates& states) {
            // operator[] creates a missing entry, so reset also restores a supported browser that
            // had been dropped.
            states[browser.id()].assistiveAccess = AssistiveAccessStatus::unknown;
        });
        recomputePermissionsOnMain();
    }
}

void UserDefaultsManager::setAssistiveAccess(AssistiveAccessStatus status, const TargetContext& target) {
    // operator[] makes an entry for a target not yet stored, with the default version.
    browserStatesKey().withLock([&](BrowserStates& states) { states[target.id()].assistiveAccess = status; });
    // Posted even when the status did not change.
    recomputePermissionsOnMain();
}

void UserDefaultsManager::recordBrowserVersion(const std::string& version, const TargetContext& target) {
    // The version does not affect the flag, so no recompute is asked for.
    browserStatesKey().withLock([&](BrowserStates& states) { states[target.id()].version = version; });
}

void UserDefaultsManager::setWindowName(const std::string& name, const std::string& windowID) {
    givenWindowNames().withLock([&](std::map<std::string, std::string>& names) { names[windowID] = name; });
}

void UserDefaultsManager::removeWindowNames(const std::vector<std::string>& fullIDs) {
    auto names = givenWindowNames();
    std::vector<std::string> stale;
    // The stale identifiers come from a snapshot taken before locking; erasing one that is already
    // gone does nothing.
    for (const auto& [windowID, name] : names.get()) {
        if (std::find(fullIDs.begin(), fullIDs.end(), windowID) == fullIDs.end()) stale.push_back(windowID);
    }
    // Skipping the lock here is what leaves the store unwritten.
    if (stale.empty()) return;
    names.withLock([&](std::map<std::string, std::string>& current) {
        for (const auto& windowID : stale) current.erase(windowID);
    });
}

} // namespace navorel
