/*
 * Answers the application's lifecycle callbacks and ties launch to the update library, diagnostics
 * and the shell's hooks. Test processes skip the launch work, and preview builds also skip the
 * did-finish steps. A hidden launch (by an action or service) is recorded, gets its update
 * start-up scheduled, and arms the delayed shutdown. A visible launch shows the main window unless
 * it came from a notification. Becoming active disarms the shutdown, and a reopen with no visible
 * window shows the main window again.
 */
#include "Main/MainDelegate.h"

#include "AppDetails/AppDetails.h"
#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "ErrorTracking/ErrorReportManager.h"
#include "Lifecycle/DelayedShutdown.h"
#include "Logging/SystemLog.h"
#include "Shell/SupportReportSources.h"

namespace navorel {

MainDelegate::MainDelegate(ShellHooks hooks, Environment environment)
    : hooks_(std::move(hooks)),
      environment_(std::move(environment)),
      // The first access composes the update library, so that it exists
      // before any launch callback.
      vestibar_(NavorelVestibar::shared()),
      delayedShutdown_(dependency<DelayedShutdownKey>()) {}

void MainDelegate::log(std::string_view message, bool isError) const {
    // The logger is built once, on first use, and is shared by every call.
    static const SystemLog systemLog("MainDelegate");
    DiagnosticsManager::log(message);
    if (isError) systemLog.error(message);
    else systemLog.info(message);
}

void MainDelegate::prepareLiveDiagnostics() {
    ErrorReportManager(errorTrackingConfiguration(), false, false, AppDetails::versionWithBuild(), false);
    makeSharedDiagnosticsManager();
}

void MainDelegate::applicationWillFinishLaunching() {
    if (environment_.isTestProcess()) return;
    if (hooks_.registerUpdateNotifications) hooks_.registerUpdateNotifications();
    environment_.prepareDiagnostics();
}

void MainDelegate::applicationDidFinishLaunching(bool launchedFromNotification) {
    if (AppDetails::isPreviewBuild()) return;
    if (environment_.isTestProcess()) return;

    const bool hidden = environment_.isApplicationHidden();
    const bool fromNotification = launchedFromNotification;
    vestibar_.recordLaunch(hidden);
    if (hooks_.prepareUpdatesAfterLaunch) hooks_.prepareUpdatesAfterLaunch(hidden);
    if (hidden) log("Launched by action/service");

    // The work captures this, so the delegate must outlive the scheduled callback.
    environment_.schedulePostLaunchWork([this, hidden, fromNotification] {
        auto presentationReady = [this, hidden, fromNotification] {
            // Presentation is marked ready only for a launch a person sees: one that is neither
            // hidden nor started from a notification.
            if (!hidden && !fromNotification) vestibar_.markLaunchPresentationReady();
        };
        // The shell's own update start-up takes precedence. Without that hook, the update library
        // bootstraps with the same readiness callback.
        if (hooks_.runUpdateStartUp) hooks_.runUpdateStartUp(hidden, fromNotification, presentationReady);
        else vestibar_.bootstrap(hidden, presentationReady);
    });

    // A hidden launch arms the delayed shutdown with default settings; becoming active deactivates
    // it again.
    if (hidden) delayedShutdown_->activate({});
    else if (!fromNotification && hooks_.showMainWindowOnHome) hooks_.showMainWindowOnHome();
}

void MainDelegate::applicationDidBecomeActive() { delayedShutdown_->deactivate(); }

bool MainDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // With windows already visible, it answers true and shows nothing. Otherwise it shows the main
    // window and answers false.
    if (hasVisibleWindows) return true;
    if (hooks_.showMainWindowOnHome) hooks_.showMainWindowOnHome();
    return false;
}

} // namespace navorel
