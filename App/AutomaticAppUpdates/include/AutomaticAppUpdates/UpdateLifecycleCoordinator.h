#pragma once

#include "AutomaticAppUpdates/UpdateDiscoverySchedule.h"
#include "Lifecycle/DelayedShutdown.h"

#include <functional>
#include <memory>

namespace navorel {

// Runs the once-a-day discovery of a hidden launch and keeps the automatic
// shutdown held while a discovery runs or the update interface is open.
// Each flag that is set stands for exactly one hold on the shutdown. Lives on
// the main executor.
class UpdateLifecycleCoordinator {
public:
    // Requests one scheduled discovery; answers true when it was requested.
    using ScheduledDiscovery = std::function<void(std::function<void(bool requested)>)>;

    UpdateLifecycleCoordinator(std::shared_ptr<DelayedShutdown> delayedShutdown, UpdateDiscoverySchedule schedule,
                               ScheduledDiscovery scheduledDiscovery);

    // Over the process's delayed shutdown, the standard defaults and the update service.
    static UpdateLifecycleCoordinator& shared();

    // While a hidden launch finishes: holds the shutdown when a discovery is due.
    void prepareScheduledDiscoveryIfNeeded();
    // After start-up: a hidden launch with a due discovery requests it, records
    // the day and lets its hold go; a visible launch does nothing.
    void handleLaunch(bool hidden, std::function<void()> completion);

    DelayedShutdown& delayedShutdown() const { return *delayedShutdown_; }
    bool hasPreparedScheduledDiscovery() const { return hasPreparedScheduledDiscovery_; }
    bool isDiscoveryActive() const { return isDiscoveryActive_; }
    bool isVisibleUpdateSessionActive() const { return isVisibleUpdateSessionActive_; }

    // Set or clear a flag with its hold; setting a set flag (or clearing a
    // clear one) changes nothing.
    void setDiscoveryActive(bool active);
    void setVisibleUpdateSessionActive(bool active);

private:
    std::shared_ptr<DelayedShutdown> delayedShutdown_;
    std::function<bool()> isScheduledDiscoveryDue_;
    std::function<void()> recordScheduledDiscovery_;
    ScheduledDiscovery scheduledDiscovery_;
    bool hasPreparedScheduledDiscovery_ = false;
    bool isDiscoveryActive_ = false;
    bool isVisibleUpdateSessionActive_ = false;
};

// Asks the application's update service for a scheduled check; answers true
// even when the service drops it.
void runScheduledDiscovery(std::function<void(bool)> completion);

} // namespace navorel
