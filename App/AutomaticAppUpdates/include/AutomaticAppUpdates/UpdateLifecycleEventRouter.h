#pragma once

#include "AutomaticAppUpdates/UpdateLifecycleCoordinator.h"
#include "Vestibar/UpdateRelease.h"

namespace navorel {

// Maps the update service's events onto the coordinator's holds.
class UpdateLifecycleEventRouter {
public:
    explicit UpdateLifecycleEventRouter(UpdateLifecycleCoordinator& coordinator) : coordinator_(coordinator) {}

    void handle(const UpdateServiceEvent& event);

private:
    UpdateLifecycleCoordinator& coordinator_;
    bool isUserInitiatedDiscoveryActive_ = false;
};

} // namespace navorel
