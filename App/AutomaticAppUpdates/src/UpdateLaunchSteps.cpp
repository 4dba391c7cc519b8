#include "AutomaticAppUpdates/UpdateLaunchSteps.h"

#include "AppDetails/AppDetails.h"
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Logging/SystemLog.h"

namespace navorel {

UpdateLaunchSteps& UpdateLaunchSteps::shared() {
    static auto* instance = new UpdateLaunchSteps({
        .vestibar = &NavorelVestibar::shared(),
        .coordinator = &UpdateLifecycleCoordinator::shared(),
        .notificationCenter = std::make_shared<LiveUpdateNotificationCenterClient>(LiveUserNotificationCenterClient::current()),
        .router = std::make_shared<UpdateNotificationRouter>(installableCategoryIdentifier(AppDetails::idString()),
                                                             [] { UpdatePresentationRouter::shared().checkForUpdatesByUser(); }),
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
    if (hidden) dependencies_.coordinator->prepareScheduledDiscoveryIfNeeded();
}

void UpdateLaunchSteps::requestNotificationAuthorizationIfNeeded(bool hidden, std::function<void()> next) {
    if (hidden || didRequestNotificationAuthorization_) return next();
    didRequestNotificationAuthorization_ = true;
    dependencies_.notificationCenter->requestAuthorization(
        [this, next = std::move(next)](std::expected<bool, UserNotificationError> granted) {
            if (!granted && dependencies_.logError)
                dependencies_.logError("Notification authorization failed: " + granted.error().message);
            dependencies_.vestibar->prepareNotificationAdapterIfNeeded();
            next();
        });
}

void UpdateLaunchSteps::runPostLaunch(bool hidden, bool launchedFromNotification, std::function<void()> completion) {
    dependencies_.vestibar->bootstrap(hidden, [this, hidden, launchedFromNotification, completion = std::move(completion)] {
        requestNotificationAuthorizationIfNeeded(hidden, [this, hidden, launchedFromNotification, completion] {
            dependencies_.coordinator->handleLaunch(hidden, [this, launchedFromNotification, completion] {
                if (launchedFromNotification) {
                    UserDefaultsNotificationStore store(dependency<UserDefaultsKey>(), "updates");
                    routeLaunchFromNotification(store, *dependencies_.router, dependencies_.bundleIdentifier);
                }
                if (completion) completion();
            });
        });
    });
}

void routeLaunchFromNotification(NotificationStore& store, const UpdateNotificationRouter& router,
                                 std::string_view bundleIdentifier) {
    auto version = store.load().notifiedVersion;
    if (!version) return;
    UpdateRelease release;
    release.version = *version;
    const auto notice = UpdateNotice::installable(release);
    router.route(NotificationResponse{
        .identifier = notice.identifier(bundleIdentifier),
        .actionIdentifier = std::string(NotificationResponse::defaultActionIdentifier),
        .categoryIdentifier = installableCategoryIdentifier(bundleIdentifier),
        .userInfo = {{std::string(noticeTypeUserInfoKey), std::string(rawValue(notice.kind()))},
                     {std::string(releaseVersionUserInfoKey), *version}},
    });
}

} // namespace navorel
