/*
 * Live update command: returns false while a discovery is already running; otherwise it starts a
 * controller check and returns true.
 */
#include "AutomaticAppUpdates/UpdateCommandClient.h"

#include "AutomaticAppUpdates/NavorelVestibar.h"

namespace navorel {

UpdateCommandClient UpdateCommandClientKey::liveValue() {
    return {[] {
        auto& vestibar = NavorelVestibar::shared();
        if (vestibar.updateService()->isDiscoveryActive()) return false;
        vestibar.controller()->checkForUpdates();
        return true;
    }};
}

} // namespace navorel
