/*
 * Presents the outcome of a user's update check while keeping shutdown holds balanced. A user
 * check opens a visible session hold unless one is already open. It then arms two flags:
 * "accepted" when the service takes the request, and "started" when a non-scheduled checking event
 * follows. Only a non-installable result after both flags shows an alert. A scheduled check or a
 * finished session disarms the alert.
 */
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"

#include "AutomaticAppUpdates/UpdateCheckResultAlert.h"
#include "AutomaticAppUpdates/UpdateCommandClient.h"
#include "Dependencies/DependencyValues.h"

namespace navorel {

UpdatePresentationRouter::UpdatePresentationRouter(Dependencies dependencies)
    : dependencies_(std::move(dependencies)), lifecycleEventRouter_(*dependencies_.lifecycleCoordinator) {}

UpdatePresentationRouter& UpdatePresentationRouter::shared() {
    static auto* instance = new UpdatePresentationRouter({
        // Until the shell installs its visible presentation, a hidden
        // launch at least stops quitting by itself once the user is involved.
        .prepareForVisiblePresentation = [] { dependency<DelayedShutdownKey>()->deactivate(); },
        .lifecycleCoordinator = &UpdateLifecycleCoordinator::shared(),
        .checkForUpdates = [] { return dependency<UpdateCommandClientKey>().checkForUpdates(); },
        .presentResult = presentUpdateCheckResult,
    });
    return *instance;
}

void UpdatePresentationRouter::setPrepareForVisiblePresentation(std::function<void()> prepare) {
    dependencies_.prepareForVisiblePresentation = std::move(prepare);
}

// With a session already open no hold is taken; a refused request leaves both flags as they were.
void UpdatePresentationRouter::requestCheck() {
    if (!dependencies_.checkForUpdates()) return;
    hasAcceptedUserCheck_ = true;
    hasReceivedUserCheckStart_ = false;
}

void UpdatePresentationRouter::checkForUpdatesByUser() {
    if (dependencies_.prepareForVisiblePresentation) dependencies_.prepareForVisiblePresentation();
    auto& coordinator = *dependencies_.lifecycleCoordinator;
    // Attention or an earlier check already holds the process, so only the request is made.
    if (coordinator.isVisibleUpdateSessionActive()) return requestCheck();
    coordinator.setVisibleUpdateSessionActive(true);
    const bool accepted = dependencies_.checkForUpdates();
    if (accepted) {
        hasAcceptedUserCheck_ = true;
        hasReceivedUserCheckStart_ = false;
    } else {
        // A refused check is not queued: its hold goes at once.
        coordinator.setVisibleUpdateSessionActive(false);
    }
}

void UpdatePresentationRouter::handle(const UpdateServiceEvent& event) {
    // Holds move before the alert logic runs, so a session that ends on this event is already
    // released when its alert shows.
    lifecycleEventRouter_.handle(event);
    if (std::holds_alternative<UpdateServiceEvent::SessionFinished>(event.value)) {
        hasAcceptedUserCheck_ = false;
        hasReceivedUserCheckStart_ = false;
        return;
    }
    auto changed = std::get_if<UpdateServiceEvent::AvailabilityChanged>(&event.value);
    if (!changed) return;
    const auto& availability = changed->availability;
    if (auto checking = availability.as<UpdateAvailability::Checking>()) {
        if (checking->origin == UpdateCheckOrigin::scheduled) {
            // A scheduled check in between cancels the alert of the user's check.
            hasAcceptedUserCheck_ = false;
            hasReceivedUserCheckStart_ = false;
        } else if (hasAcceptedUserCheck_) {
            hasReceivedUserCheckStart_ = true;
        }
        return;
    }
    // A result that arrives before the service reported its start shows no alert.
    if (!(hasAcceptedUserCheck_ && hasReceivedUserCheckStart_)) return;
    // An installable result leaves both flags armed; the update interface takes over.
    if (availability.is<UpdateAvailability::Installable>()) return;
    hasAcceptedUserCheck_ = false;
    hasReceivedUserCheckStart_ = false;
    // Any result other than up to date, including a failure, is shown as unavailable.
    dependencies_.presentResult(availability.is<UpdateAvailability::UpToDate>() ? UpdatePresentationResult::upToDate
                                                                                : UpdatePresentationResult::unavailable);
}

} // namespace navorel
