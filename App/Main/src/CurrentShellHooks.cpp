#include "Main/CurrentShellHooks.h"

#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"
#include "AutomaticAppUpdates/UpdateLaunchSteps.h"
#include "AutomaticAppUpdates/UpdatePresentationRouter.h"
#include "DesktopUI/VisiblePresentationPolicy.h"
#include "Main/Application.h"
#include "MainWindow/MainWindow.h"
#include "Onboarding/OnboardingWindow.h"
#include "RunningAppleScript/BrowserPermissionProbe.h"

#include <QLayout>
#include <QMenuBar>
#include <QWidget>

namespace navorel {

namespace {

// The windows are made on their first show; what they need of the rest of
// the application is handed in before that.
void prepareWindowsOnce() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // "What's New" shows the changelog whenever asked, read or not.
    MainWindow::shared().setServices({.showChangelog = [] {
        auto& router = ChangelogPresentationRouter::shared();
        router.prepareForVisiblePresentation();
        router.presentChangelog();
    }});
    OnboardingWindow::shared().setServices({.probeBrowser = probeBrowserWithScript});
}

void showMainWindowOnHome() {
    prepareWindowsOnce();
    auto& mainWindow = MainWindow::shared();
    mainWindow.show(RootViewTab::home, false);
    // The menu commands live in the window on a desktop without a global
    // menu bar.
    if (QWidget* window = mainWindow.window(); window && window->layout() && !window->layout()->menuBar()) {
        window->layout()->setMenuBar(makeApplicationMenuBar(window));
    }
}

} // namespace

ShellHooks currentShellHooks() {
    return {
        .showMainWindowOnHome = showMainWindowOnHome,
        .checkForUpdatesByUser = [] { UpdatePresentationRouter::shared().checkForUpdatesByUser(); },
        .registerUpdateNotifications =
            [] {
                // Update alerts come forward like every other window.
                UpdatePresentationRouter::shared().setPrepareForVisiblePresentation(
                    [] { VisiblePresentationPolicy::shared().prepareForVisiblePresentation(); });
                UpdateLaunchSteps::shared().registerNotifications();
            },
        .prepareUpdatesAfterLaunch = [](bool hidden) { UpdateLaunchSteps::shared().didFinishLaunching(hidden); },
        .runUpdateStartUp =
            [](bool hidden, bool fromNotification, std::function<void()> done) {
                UpdateLaunchSteps::shared().runPostLaunch(hidden, fromNotification, std::move(done));
            },
    };
}

} // namespace navorel
