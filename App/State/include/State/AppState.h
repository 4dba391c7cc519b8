#pragma once

#include "State/RootViewTab.h"
#include "UserDefaults/SharedValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <source_location>
#include <string_view>

namespace navorel {

// The application's state that the windows observe. Main-executor state:
// touch it only from tasks running there.
class AppState {
public:
    // Created on first use; its flag is computed on the main executor
    // before this returns, and from then on it follows every change of the
    // persisted browser states made in this process.
    static AppState& shared();

    // The tab the main window shows; `home` at first.
    RootViewTab selectedTab() const { return selectedTab_; }
    // Observers hear of it only when the tab changes. From another thread
    // the write is made on the main executor, waiting for it.
    void setSelectedTab(RootViewTab tab);
    [[nodiscard]] SharedValueSubscription observeSelectedTab(std::function<void(RootViewTab)> observer);

    // True when every persisted browser state is granted or not installed
    // (also when there are none).
    bool allPermissionsGranted() const { return allPermissionsGranted_; }

    // Reads the persisted browser states afresh and updates the flag;
    // observers hear of it only when the flag changes.
    void recomputeAllPermissionsGranted();

    // Calls `observer` with the new flag after every change of it.
    [[nodiscard]] SharedValueSubscription observeAllPermissionsGranted(std::function<void(bool)> observer);

private:
    AppState();
    void browserStatesChanged();

    RootViewTab selectedTab_ = RootViewTab::home;
    bool allPermissionsGranted_ = false;
    SharedValueSubscription browserStatesObservation_;
    std::uint64_t nextObserver_ = 0;
    std::map<std::uint64_t, std::function<void(bool)>> observers_;
    std::map<std::uint64_t, std::function<void(RootViewTab)>> tabObservers_;
};

// Where the state's line about a change of the browser states goes: the
// system log (category "AppState") and the diagnostics log.
struct AppStateLogKey {
    using Value = std::function<void(std::string_view line, std::source_location where)>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

} // namespace navorel
