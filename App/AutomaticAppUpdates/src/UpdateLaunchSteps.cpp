/*
 * Runs the update work of an application launch as a chain. First it bootstraps the shared
 * NavorelVestibar, then asks once for notification permission on visible launches, then lets the
 * lifecycle coordinator handle the launch. Last, if a notification click started the process, it
 * opens the update. didFinishLaunching runs earlier so that a hidden launch takes its shutdown
 * hold before the chain starts. registerNotifications sends notification responses to the same
 * user check that the presentation router runs.
 */
#include "AutomaticAppUpdates/UpdateLaunchSteps.h"

#include "AppDetails/AppDetails.h"
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Logging/SystemLog.h"

namespace navorel {

UpdateLaunchSteps& UpdateLaunchSteps::shared() {
    // One callback serves both a clicked notice and a launch from a notice, so both open the same
    // user-initiated check.
    const auto checkByUser = [] { UpdatePresentationRouter::shared().checkForUpdatesByUser(); };
    // Built on the first call and kept for the rest of the process; every dependency is resolved
    // at that moment.
    static auto* instance = new UpdateLaunchSteps({
        .vestibar = &NavorelVestibar::shared(),
        .coordinator = &UpdateLifecycleCoordinator::shared(),
        .notificationCenter = std::make_shared<LiveUpdateNotificationCenterClient>(LiveUserNotificationCenterClient::current()),
        .router = std::make_shared<UpdateNotificationRouter>(installableCategoryIdentifier(AppDetails::idString()), checkByUser),
        .showNoticedUpdate = checkByUser,
        .bundleIdentifier = AppDetails::idString(),
        // A launch step of the application delegate: its lines go where the
        // delegate's own go.
        .logError =
            [](const std::string& line) {
                DiagnosticsManager::log(line);
                SystemLog("MainDelegate").error(line);
            },
    });
    return *instance;
}

void UpdateLaunchSteps::registerNotifications() {
    dependencies_.notificationCenter->registerRouting(dependencies_.router,
                                                      makeUpdateNotificationCategories(dependencies_.bundleIdentifier));
}

void UpdateLaunchSteps::didFinishLaunching(bool hidden) {
    dependencies_.vestibar->prepareNotificationAdapterIfNeeded();
    // Only a hidden launch takes the scheduled-discovery hold here; handleLaunch later carries
    // that hold on instead of taking another.
    if (hidden) dependencies_.coordinator->prepareScheduledDiscoveryIfNeeded();
}

void UpdateLaunchSteps::requestNotificationAuthorizationIfNeeded(bool hidden, std::function<void()> next) {
    // Hidden launches skip the prompt, and any call after the first request goes straight to next.
    if (hidden || didRequestNotificationAuthorization_) return next();
    didRequestNotificationAuthorization_ = true;
    dependencies_.notificationCenter->requestAuthorization(
        [this, next = std::move(next)](std::expected<bool, UserNotificationError> granted) {
            // Only a failed request is logged; a request answered with false continues without a
            // log line.
            if (!granted && dependencies_.logError)
                dependencies_.logError("Notification authorization failed: " + granted.error().message);
            // Called again once the permission question is settled, as well as in
            // didFinishLaunching.
            dependencies_.vestibar->prepareNotificationAdapterIfNeeded();
            next();
        });
}

void UpdateLaunchSteps::runPostLaunch(bool hidden, bool launchedFromNotification, std::function<void()> completion) {
    // Each stage starts only from the completion of the previous one, so authorization waits for
    // bootstrap and the coordinator waits for authorization.
    dependencies_.vestibar->bootstrap(hidden, [this, hidden, launchedFromNotification, completion = std::move(completion)] {
        requestNotificationAuthorizationIfNeeded(hidden, [this, hidden, launchedFromNotification, completion] {
            dependencies_.coordinator->handleLaunch(hidden, [this, launchedFromNotification, completion] {
                // No response to a notice reaches a process the click
                // started, nor says which notice it was: the start itself
                // is the click, and shows what every notice offers.
                if (launchedFromNotification && dependencies_.showNoticedUpdate) dependencies_.showNoticedUpdate();
                if (completion) completion();
            });
        });
    });
}

} // namespace navorel
