/*
 * Holds process-wide application state that belongs to the main executor: the selected root tab
 * and a flag telling whether every stored browser state is granted or app-not-installed. The
 * single instance is made on first use. It queues a first computation of the flag and subscribes
 * to the shared browser-states value, so each change of that value reaches browserStatesChanged,
 * which runs or posts the recompute on the main executor. Both values notify their observers only
 * when they change, and only from a copy of the observer list, so an observer may cancel its own
 * subscription while being called.
 */
#include "State/AppState.h"

#include "Diagnosing/DiagnosticsManager.h"
#include "Logging/SystemLog.h"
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
        // The flag starts false; it reflects the store only after this queued task runs.
        executeOnMainThread([created] { created->recomputeAllPermissionsGranted(); });
        // The first delivery is the dictionary as it stands now, so the line
        // is logged once right away although nothing changed.
        created->browserStatesObservation_ =
            browserStatesKey().observe([created](const BrowserStates&) { created->browserStatesChanged(); });
        return created;
    }();
    return *state;
}

void AppState::browserStatesChanged() {
    dependency<AppStateLogKey>()("Browser state changed, recomputing permissions", std::source_location::current());
    // Writers run anywhere; the flag belongs to the main executor. Posting
    // instead of waiting keeps a writer from blocking on the main thread.
    auto main = dependency<MainExecutorKey>();
    if (main->isCurrent()) {
        recomputeAllPermissionsGranted();
    } else {
        // Capturing this is sound only because the instance is never destroyed.
        main->post([this] { recomputeAllPermissionsGranted(); });
    }
}

void AppState::setSelectedTab(RootViewTab tab) {
    executeOnMainThread([this, tab] {
        if (tab == selectedTab_) return;
        selectedTab_ = tab;
        // Copied so an observer that cancels or adds a subscription does not change the map being
        // walked.
        std::vector<std::function<void(RootViewTab)>> targets;
        for (const auto& [id, observer] : tabObservers_) targets.push_back(observer);
        for (const auto& observer : targets) observer(tab);
    });
}

SharedValueSubscription AppState::observeSelectedTab(std::function<void(RootViewTab)> observer) {
    // One counter serves both observer maps, so an identifier is never reused in either.
    const std::uint64_t id = nextObserver_++;
    tabObservers_.emplace(id, std::move(observer));
    return SharedValueSubscription([this, id] { tabObservers_.erase(id); });
}

void AppState::recomputeAllPermissionsGranted() {
    const auto states = browserStatesKey().get();
    // On an empty dictionary std::all_of yields true, so storing no browsers at all counts as
    // every permission granted.
    const bool granted = std::all_of(states.begin(), states.end(), [](const auto& entry) {
        const auto status = entry.second.assistiveAccess;
        return status == AssistiveAccessStatus::appNotInstalled || status == AssistiveAccessStatus::granted;
    });
    // Unchanged results tell nobody; six recomputes that all give true notify once.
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

AppStateLogKey::Value AppStateLogKey::liveValue() {
    // Each line goes both to the diagnostics log and to a system log under "AppState", which is
    // made on the first call and kept.
    return [](std::string_view line, std::source_location where) {
        DiagnosticsManager::log(line, where);
        static const SystemLog log("AppState");
        log.info(line, where);
    };
}

} // namespace navorel
