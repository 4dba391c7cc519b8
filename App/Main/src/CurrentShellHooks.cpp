#include "Main/CurrentShellHooks.h"

#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "Logging/SystemLog.h"
#include "Main/Application.h"

#include <QMainWindow>
#include <QPointer>

namespace navorel {

namespace {

void showPlainMainWindow() {
    dependency<DelayedShutdownKey>()->deactivate();
    static QPointer<QMainWindow> window;
    if (!window) {
        window = new QMainWindow();
        window->setWindowTitle(QStringLiteral("Navorel"));
        window->setMenuBar(makeApplicationMenuBar(window));
        window->resize(720, 480);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

ShellHooks currentShellHooks() {
    return {
        .showMainWindowOnHome = showPlainMainWindow,
        .checkForUpdatesByUser = [] {
            static const SystemLog log("Updates");
            log.info("Update check asked for");
        },
    };
}

} // namespace navorel
