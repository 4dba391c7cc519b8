#include "Main/Application.h"

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/ActionServer.h"
#include "ActionTransport/RuntimeFolder.h"
#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "AutomaticAppUpdates/UpdateLaunchSteps.h"
#include "ChromiumBinding/LiveChromiumBindings.h"
#include "Concurrency/ContinuousClock.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/WorkerPool.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "Logging/SystemLog.h"
#include "Main/ActionService.h"
#include "Main/QtMainExecutor.h"
#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "UserDefaults/LiveUserDefaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>

namespace navorel {

namespace {

const SystemLog& applicationLog() {
    static const SystemLog log("Application");
    return log;
}

bool hasArgument(int argc, char** argv, std::string_view wanted) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == wanted) return true;
    }
    return false;
}

// Tests shorten the delay so that a hidden launch quits within a test's time;
// the setting is read only in a process that runs tests.
double shutdownDelay() {
    if (DependencyValues::context() == DependencyContext::test) {
        if (const char* text = std::getenv("NAVOREL_TEST_SHUTDOWN_DELAY")) {
            char* end = nullptr;
            const double value = std::strtod(text, &end);
            if (end != text && *end == '\0' && value > 0) return value;
        }
    }
    return DelayedShutdown::standardDelay;
}

// A second start: the running application takes the request over.
int handOver(const std::filesystem::path& socket, bool hidden) {
    const double deadline = ContinuousClock::now() + 5;
    std::string lastError;
    while (ContinuousClock::now() < deadline) {
        // The running application may still be setting up its socket.
        auto connection = connectToActionSocket(socket);
        if (connection) {
            auto answer = exchangeRequest(std::move(*connection), hidden ? ActionProtocol::pingRequest()
                                                                          : ActionProtocol::activateRequest());
            if (answer) return EXIT_SUCCESS;
            lastError = answer.error();
            break;
        }
        lastError = connection.error().message;
        ContinuousClock::sleep(0.02);
    }
    std::cerr << "Navorel is running but does not answer: " << lastError << '\n';
    return EXIT_FAILURE;
}

bool anyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) return true;
    }
    return false;
}

void showMainWindow() {
    dependency<DelayedShutdownKey>()->deactivate();
    static QMainWindow* window = nullptr;
    if (!window) {
        window = new QMainWindow();
        window->setWindowTitle(QStringLiteral("Navorel"));
        window->resize(720, 480);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

int runApplication(int argc, char** argv, const ApplicationSetup& setup) {
    const auto startedAt = std::filesystem::file_time_type::clock::now();
    const bool hidden = hasArgument(argc, argv, "--hidden");

    auto folder = actionRuntimeFolder();
    if (!folder) {
        std::cerr << "Navorel cannot set up its runtime folder: " << folder.error() << '\n';
        return EXIT_FAILURE;
    }
    const auto socket = actionSocketPath(*folder);
    auto instanceLock = FileLock::acquire(applicationLockPath(*folder), FileLock::Wait::no);
    if (!instanceLock) {
        std::cerr << "Navorel cannot take its instance lock: " << instanceLock.error() << '\n';
        return EXIT_FAILURE;
    }
    if (!instanceLock->has_value()) return handOver(socket, hidden);
    // The only instance now: what a killed one left behind goes (its scripts
    // hold user selectors and code). Anything written from now on is newer.
    removeStaleTemporaryScripts(startedAt);
    LiveUserDefaults::removeStaleWriteFiles(LiveUserDefaults::defaultFolder(), startedAt);

    // Without a display a hidden launch still runs: it never shows a window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Navorel"));

    auto mainExecutor = std::make_shared<QtMainExecutor>();
    DependencyValues::set<MainExecutorKey>(mainExecutor);
    DependencyValues::set<DelayedShutdownKey>(DelayedShutdown::make(
        {
            .isAppHidden = [] { return !anyWindowVisible(); },
            .terminateApplication = [] { QCoreApplication::quit(); },
            .mainExecutor = mainExecutor,
            .log = &DelayedShutdown::writeLogLine,
        },
        shutdownDelay()));
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) dependency<DelayedShutdownKey>()->deactivate();
    });

    // Browser scripts run in our own interpreter, which drives the browsers
    // over DevTools.
    installLiveChromiumBindings();

    ActionRegistry registry;
    if (setup.registerActions) setup.registerActions(registry);
    ActionService service(registry, [mainExecutor] { mainExecutor->post(showMainWindow); });
    auto server = ActionServer::start(socket, [&service](const nlohmann::json& request) { return service.answer(request); },
                                      WorkerPool::shared());
    if (!server) {
        std::cerr << "Navorel cannot serve actions: " << server.error() << '\n';
        return EXIT_FAILURE;
    }
    applicationLog().info(hidden ? "Launched hidden to serve actions" : "Launched");

    // The update library is composed and started once per process, before
    // the launch's own presentation.
    const bool fromNotification = hasArgument(argc, argv, launchedFromNotificationArgument);
    mainExecutor->post([hidden, fromNotification] {
        auto& updates = UpdateLaunchSteps::shared();
        updates.registerNotifications();
        updates.didFinishLaunching(hidden);
        updates.runPostLaunch(hidden, fromNotification, [hidden, fromNotification] {
            if (!hidden && !fromNotification) NavorelVestibar::shared().markLaunchPresentationReady();
        });
    });
    if (hidden) mainExecutor->post([] { dependency<DelayedShutdownKey>()->activate({}); });
    else mainExecutor->post(showMainWindow);

    const int status = QApplication::exec();
    (*server)->stop();
    applicationLog().info("Quitting");
    // Actions still running on workers end with the process: nothing may
    // wait for the main thread any more.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace navorel
