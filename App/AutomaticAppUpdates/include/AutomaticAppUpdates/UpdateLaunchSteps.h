#pragma once

#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "AutomaticAppUpdates/UpdateLifecycleCoordinator.h"
#include "AutomaticAppUpdates/UpdateNotificationRouting.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace navorel {

// Marks a launch through the desktop entry by a click on an update notice
// that outlived the application.
inline constexpr std::string_view launchedFromNotificationArgument = "--launched-from-notification";

// The update steps of the application's launch, in the order the launch
// takes them. Used on the main executor.
class UpdateLaunchSteps {
public:
    struct Dependencies {
        NavorelVestibar* vestibar = nullptr;
        UpdateLifecycleCoordinator* coordinator = nullptr;
        std::shared_ptr<UpdateNotificationCenterClient> notificationCenter;
        std::shared_ptr<UpdateNotificationRouter> router;
        // What a click on an update notice shows: the user's update check.
        std::function<void()> showNoticedUpdate;
        std::string bundleIdentifier;
        std::function<void(const std::string&)> logError;
    };

    explicit UpdateLaunchSteps(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

    // Over the shared library, coordinator and desktop notifications; a click
    // on a notice starts the user's update check.
    static UpdateLaunchSteps& shared();

    // While launching finishes: the notices' category and click routing.
    void registerNotifications();
    // When launching has finished: the notice adapter, and on a hidden
    // launch the hold for a due discovery.
    void didFinishLaunching(bool hidden);
    // After launching: start the library, ask once for notification
    // permission on a launch that is not hidden, run the day's discovery of a
    // hidden launch, and show the update check of a launch from a notice.
    void runPostLaunch(bool hidden, bool launchedFromNotification, std::function<void()> completion);

private:
    void requestNotificationAuthorizationIfNeeded(bool hidden, std::function<void()> next);

    Dependencies dependencies_;
    bool didRequestNotificationAuthorization_ = false;
};

} // namespace navorel
