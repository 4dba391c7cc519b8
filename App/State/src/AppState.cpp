#include "State/AppState.h"

#include "State/SharedKeys.h"
#include "TaskExtensions/MainThread.h"

#include <algorithm>
#include <vector>

namespace navorel {

AppState::AppState() = default;

AppState& AppState::shared() {
    // Never destroyed: tasks posted to the main executor may outlive statics.
    static AppState* const state = [] {
        auto* created = new AppState();
        executeOnMainThread([created] { created->recomputeAllPermissionsGranted(); });
        return created;
    }();
    return *state;
}

void AppState::recomputeAllPermissionsGranted() {
    const auto states = browserStatesKey().get();
    const bool granted = std::all_of(states.begin(), states.end(), [](const auto& entry) {
        const auto status = entry.second.assistiveAccess;
        return status == AssistiveAccessStatus::appNotInstalled || status == AssistiveAccessStatus::granted;
    });
    if (granted == allPermissionsGranted_) return;
    allPermissionsGranted_ = granted;
    std::vector<std::function<void(bool)>> targets;
    for (const auto& [id, observer] : observers_) targets.push_back(observer);
    for (const auto& observer : targets) observer(granted);
}

SharedValueSubscription AppState::observeAllPermissionsGranted(std::function<void(bool)> observer) {
    const std::uint64_t id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return SharedValueSubscription([this, id] { observers_.erase(id); });
}

} // namespace navorel
