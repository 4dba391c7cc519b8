#pragma once

#include <functional>

namespace navorel {

// Starts a user-initiated update check; answers true when one was requested.
// Called on the main executor.
struct UpdateCommandClient {
    std::function<bool()> checkForUpdates;
};

struct UpdateCommandClientKey {
    using Value = UpdateCommandClient;
    // Refused while a check runs; otherwise asks the application's update
    // library (an open update session comes to the front instead).
    static Value liveValue();
    static Value testValue() {
        return {[] { return false; }};
    }
};

} // namespace navorel
