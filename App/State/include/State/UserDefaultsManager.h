#pragma once

#include "BrowserHandling/TargetContext.h"
#include "State/AssistiveAccessStatus.h"

#include <concepts>
#include <string>
#include <vector>

namespace navorel {

// The one writer of the persisted browser states and given window names.
// Every change is made under the shared value's lock; a change of a
// browser's status also asks the application state, on the main executor,
// to recompute its all-permissions flag.
class UserDefaultsManager {
public:
    static UserDefaultsManager& shared();

    // Every supported browser back to `unknown`, versions kept.
    void resetBrowserStates();
    void setAssistiveAccess(AssistiveAccessStatus status, const TargetContext& target);
    void recordBrowserVersion(const std::string& version, const TargetContext& target);

    void setWindowName(const std::string& name, const std::string& windowID);
    // Forgets every name whose window identifier is not among `fullIDs`;
    // writes nothing when no name is stale.
    void removeWindowNames(const std::vector<std::string>& fullIDs);
    template <class Window>
        requires requires(const Window& window) {
            { window.fullID } -> std::convertible_to<std::string>;
        }
    void removeWindowNames(const std::vector<Window>& windows) {
        std::vector<std::string> fullIDs;
        fullIDs.reserve(windows.size());
        for (const auto& window : windows) fullIDs.push_back(window.fullID);
        removeWindowNames(fullIDs);
    }

private:
    UserDefaultsManager() = default;
};

} // namespace navorel
