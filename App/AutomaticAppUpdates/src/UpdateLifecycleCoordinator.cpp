/*
 * Keeps the delayed-shutdown hold count in step with update work. A hidden launch holds the
 * process open until its once-a-day discovery has been requested. Two flags each own at most one
 * hold: one for a running discovery and one for a visible update session. The schedule is captured
 * in two closures, so tests can supply their own clock, defaults and discovery runner.
 */
#include "AutomaticAppUpdates/UpdateLifecycleCoordinator.h"

#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "Dependencies/DependencyValues.h"

namespace navorel {

UpdateLifecycleCoordinator::UpdateLifecycleCoordinator(std::shared_ptr<DelayedShutdown> delayedShutdown,
                                                       UpdateDiscoverySchedule schedule, ScheduledDiscovery scheduledDiscovery)
    : delayedShutdown_(std::move(delayedShutdown)),
      isScheduledDiscoveryDue_([schedule] { return schedule.isDue(); }),
      recordScheduledDiscovery_([schedule] { schedule.recordDiscovery(); }),
      scheduledDiscovery_(std::move(scheduledDiscovery)) {}

UpdateLifecycleCoordinator& UpdateLifecycleCoordinator::shared() {
    static auto* instance = new UpdateLifecycleCoordinator(
        dependency<DelayedShutdownKey>(),
        UpdateDiscoverySchedule{dependency<UserDefaultsKey>(), [] { return std::chrono::system_clock::now(); },
                                VestibarCalendar::autoupdatingCurrent()},
        runScheduledDiscovery);
    return *instance;
}

// Repeated calls take a single hold, because the flag blocks a second beginHold until handleLaunch
// consumes it.
void UpdateLifecycleCoordinator::prepareScheduledDiscoveryIfNeeded() {
    if (isScheduledDiscoveryDue_() && !hasPreparedScheduledDiscovery_) {
        hasPreparedScheduledDiscovery_ = true;
        delayedShutdown_->beginHold();
    }
}

void UpdateLifecycleCoordinator::handleLaunch(bool hidden, std::function<void()> completion) {
    auto done = [completion = std::move(completion)] {
        if (completion) completion();
    };
    // A visible launch runs no scheduled discovery and records nothing.
    if (!hidden) return done();
    if (hasPreparedScheduledDiscovery_) {
        // The hold taken while launching carries on until the request is made.
        hasPreparedScheduledDiscovery_ = false;
    } else {
        if (!isScheduledDiscoveryDue_()) return done();
        delayedShutdown_->beginHold();
    }
    // The day is recorded only when the request was made, so an unrequested discovery is tried
    // again on the next hidden launch that same day.
    scheduledDiscovery_([this, done](bool requested) {
        if (requested) recordScheduledDiscovery_();
        delayedShutdown_->endHold();
        done();
    });
}

void UpdateLifecycleCoordinator::setDiscoveryActive(bool active) {
    // Calls with the current value are ignored, so each flag adds or removes at most one hold.
    if (isDiscoveryActive_ == active) return;
    isDiscoveryActive_ = active;
    active ? delayedShutdown_->beginHold() : delayedShutdown_->endHold();
}

void UpdateLifecycleCoordinator::setVisibleUpdateSessionActive(bool active) {
    if (isVisibleUpdateSessionActive_ == active) return;
    isVisibleUpdateSessionActive_ = active;
    active ? delayedShutdown_->beginHold() : delayedShutdown_->endHold();
}

void runScheduledDiscovery(std::function<void(bool)> completion) {
    NavorelVestibar::shared().updateService()->checkForUpdates(UpdateCheckOrigin::scheduled);
    // Only starts the check; completion reports true at once, before any result arrives.
    completion(true);
}

} // namespace navorel
