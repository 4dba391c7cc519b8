/*
 * Maps update service events onto the coordinator's two holds. A checking availability marks
 * discovery active and notes whether the user started it. Any later availability ends discovery;
 * for a user check that found nothing installable, it also ends the visible session. Attention
 * opens the visible session, a scheduled find ends discovery, and every other event clears
 * everything.
 */
#include "AutomaticAppUpdates/UpdateLifecycleEventRouter.h"

namespace navorel {

void UpdateLifecycleEventRouter::handle(const UpdateServiceEvent& event) {
    if (auto changed = std::get_if<UpdateServiceEvent::AvailabilityChanged>(&event.value)) {
        const auto& availability = changed->availability;
        if (auto checking = availability.as<UpdateAvailability::Checking>()) {
            if (checking->origin == UpdateCheckOrigin::userInitiated) isUserInitiatedDiscoveryActive_ = true;
            coordinator_.setDiscoveryActive(true);
            return;
        }
        coordinator_.setDiscoveryActive(false);
        // An installable result opens the update interface, which keeps the session's hold.
        if (isUserInitiatedDiscoveryActive_ && !availability.is<UpdateAvailability::Installable>()) {
            isUserInitiatedDiscoveryActive_ = false;
            coordinator_.setVisibleUpdateSessionActive(false);
        }
        return;
    }
    if (std::holds_alternative<UpdateServiceEvent::ScheduledUpdateFound>(event.value)) {
        coordinator_.setDiscoveryActive(false);
    } else if (std::holds_alternative<UpdateServiceEvent::AttentionReceived>(event.value)) {
        coordinator_.setVisibleUpdateSessionActive(true);
    } else {
        // Every other event kind, such as SessionFinished, resets all three flags.
        isUserInitiatedDiscoveryActive_ = false;
        coordinator_.setDiscoveryActive(false);
        coordinator_.setVisibleUpdateSessionActive(false);
    }
}

} // namespace navorel
