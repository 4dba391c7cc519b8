#pragma once

#include "UserDefaults/SharedValue.h"

#include <cstdint>
#include <functional>
#include <map>

namespace navorel {

// The application's state that the windows observe. Main-executor state:
// touch it only from tasks running there.
class AppState {
public:
    // Created on first use; its flag is computed on the main executor
    // before this returns.
    static AppState& shared();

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

    bool allPermissionsGranted_ = false;
    std::uint64_t nextObserver_ = 0;
    std::map<std::uint64_t, std::function<void(bool)>> observers_;
};

} // namespace navorel
