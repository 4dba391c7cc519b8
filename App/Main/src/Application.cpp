#include "Main/Application.h"

#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "ActionTransport/LaunchReadiness.h"
#include "ActionServer/ActionServer.h"
#include "ActionTransport/RuntimeFolder.h"
#include "ChromiumBinding/LiveChromiumBindings.h"
#include "ChromiumBrowser/ChromiumBrowserAccess.h"
#include "Concurrency/ContinuousClock.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/WorkerPool.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"
#include "Logging/SystemLog.h"
#include "AppDetails/AppDetails.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "DesktopUI/ApplicationIcon.h"
#include "Main/ActionService.h"
#include "Main/IdleHeapTrim.h"
#include "Main/MainDelegate.h"
#include "Main/QtMessageLog.h"
#include "QtMainExecutor/QtMainExecutor.h"
#include "Main/TerminationSignals.h"
#include "Processes/SessionEnvironment.h"
#include "RunningAppleScript/ApplicationScriptsFolder.h"
#include "Shell/CommandMenus.h"
#include "Shell/LaunchOptions.h"
#include "Shell/MenuCommands.h"
#include "UserDefaults/LiveUserDefaults.h"
#include "VestibarNotifications/LiveUserNotificationCenterClient.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <iostream>
#include <string>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

namespace navorel {

namespace {

const SystemLog& applicationLog() {
    static const SystemLog log("Application");
    return log;
}

// The command menus of the running application, shared by every menu bar
// and the tray icon.
std::vector<CommandMenu>& commandMenus() {
    static std::vector<CommandMenu> menus;
    return menus;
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

// How a start that found the instance lock taken ends: it handed over to the
// running application (or failed to), with this exit status.
struct HandedOver {
    int status;
};

// The running application quits so that this start, on a display where it
// has none, takes its place.
struct MakesWay {};

// Hands this start over to the running application on its connection: only
// a person's start asks it to come up. Where this start has a display and it
// has none, it quits instead, for this start to take its place.
std::variant<HandedOver, MakesWay> handOverOn(UniqueFd connection, bool quietly) {
    const auto display = ActionProtocol::displayOfThisProcess();
    auto answer = exchangeRequest(std::move(connection), quietly ? ActionProtocol::pingRequest(display)
                                                                 : ActionProtocol::activateRequest(display));
    if (!answer) {
        applicationLog().error("Navorel is running but does not answer: " + answer.error());
        return HandedOver{EXIT_FAILURE};
    }
    if (const auto failure = ActionProtocol::readFailure(*answer); failure && failure->kind == ActionProtocol::FailureKind::quitting) {
        applicationLog().info(failure->message);
        return MakesWay{};
    }
    return HandedOver{EXIT_SUCCESS};
}

// A second start: the running application takes the request over, or, where
// it is quitting (it ends once it has answered what it accepted) or makes way
// for this start's display, this start takes its lock once it has gone and
// becomes the application in its place.
std::variant<FileLock, HandedOver> handOverOrTakeItsPlace(const std::filesystem::path& folder, bool quietly) {
    const auto socket = actionSocketPath(folder);
    const double deadline = ContinuousClock::now() + 5;
    std::string lastError;
    while (ContinuousClock::now() < deadline) {
        auto connection = connectToActionSocket(socket);
        if (connection) {
            auto handedOver = handOverOn(std::move(*connection), quietly);
            if (auto* handed = std::get_if<HandedOver>(&handedOver)) return *handed;
            // Actions of other workflows that it had taken run to their end first.
            auto lock = takeInstanceLockOnceFree(folder, ActionProtocol::answerTimeoutSeconds);
            if (lock) return std::move(*lock);
            applicationLog().error("Navorel cannot start in its place: " + lock.error());
            return HandedOver{EXIT_FAILURE};
        }
        lastError = connection.error().message;
        // Nothing listens while the running application is still setting up
        // its socket, or is quitting: once it has gone, its lock is free.
        if (connection.error().notRunning) {
            if (auto lock = FileLock::acquire(applicationLockPath(folder), FileLock::Wait::no); lock && lock->has_value()) {
                return std::move(**lock);
            }
        }
        ContinuousClock::sleep(0.02);
    }
    applicationLog().error("Navorel is running but does not answer: " + lastError);
    return HandedOver{EXIT_FAILURE};
}

// A quit, the idle one or one that makes way for an application on a
// display, leaves no request unanswered: from now on no front end
// connects (one that connected in this instant, not yet accepted, is closed
// unread and sends again, to the next application), what was accepted is
// answered, and then the event loop ends.
void quitOnceAnswered(ActionServer* server, const std::shared_ptr<Executor>& mainExecutor) {
    if (!server) return QCoreApplication::quit();
    server->stopAccepting([mainExecutor] { mainExecutor->post([] { QCoreApplication::quit(); }); });
}

bool anyWindowVisible() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) return true;
    }
    return false;
}

// A second start by a person: the running application reopens, its
// windows back from the task bar and in front.
void reopen(MainDelegate& delegate) {
    if (!delegate.applicationShouldHandleReopen(anyWindowVisible())) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        if (widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        widget->raise();
        widget->activateWindow();
    }
}

// What Qt is about to connect to, as the environment names it.
std::string displayToConnect() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM")) return std::string("the Qt platform ") + platform;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY")) return std::string("the Wayland display ") + wayland;
    if (const char* x11 = std::getenv("DISPLAY")) return std::string("the X display ") + x11;
    return "no display";
}

// The program's identification line, once at start.
void logIdentification() {
    if (AppDetails::isPreviewBuild()) return;
    static const SystemLog log("Main");
    DiagnosticsManager::log(AppDetails::details());
    log.info(AppDetails::details());
}

// Until it serves, each step of the start is written where whoever started
// it looks: a start that hangs (on a display that stopped answering, say)
// shows the step it stopped at. Qt's own messages are log lines too.
void logTheStartToStandardError() {
    SystemLog::copyToStandardError(true);
    routeQtMessagesToTheLog();
}

// The runtime folder, and the instance lock that makes this start the
// application.
struct Instance {
    std::filesystem::path folder;
    FileLock lock;
};

// Takes the instance lock: at once where no application runs, or in place of
// one that was quitting. Otherwise this start hands over to the running
// application, or cannot start, and ends with the exit status answered.
std::expected<Instance, int> becomeTheOnlyInstance(const LaunchOptions& options) {
    auto folder = actionRuntimeFolder();
    if (!folder) {
        applicationLog().error("Navorel cannot set up its runtime folder: " + folder.error());
        return std::unexpected(EXIT_FAILURE);
    }
    applicationLog().info("Runtime folder " + folder->string());
    auto lock = FileLock::acquire(applicationLockPath(*folder), FileLock::Wait::no);
    if (!lock) {
        applicationLog().error("Navorel cannot take its instance lock: " + lock.error());
        return std::unexpected(EXIT_FAILURE);
    }
    if (lock->has_value()) return Instance{*folder, std::move(**lock)};
    applicationLog().info("Another instance runs: handing over to it");
    // A start from a notification leaves what appears to the notification's
    // own routing in the running application: it only hands over.
    auto secondStart = handOverOrTakeItsPlace(*folder, options.hidden || options.launchedFromNotification);
    if (const auto* handed = std::get_if<HandedOver>(&secondStart)) return std::unexpected(handed->status);
    applicationLog().info("The other instance has quit: starting in its place");
    return Instance{*folder, std::get<FileLock>(std::move(secondStart))};
}

// The only instance now: what a killed one left behind goes (its scripts
// hold user selectors and code). Anything written from `startedAt` on is newer.
void removeWhatAKilledInstanceLeft(std::filesystem::file_time_type startedAt) {
    removeStaleTemporaryScripts(startedAt);
    LiveUserDefaults::removeStaleWriteFiles(LiveUserDefaults::defaultFolder(), startedAt);
}

// Qt on the display the environment names. Without a display a hidden
// launch still runs: it never shows a window.
std::unique_ptr<QApplication> connectToTheDisplay(int& argc, char** argv, bool hasDisplay) {
    if (!hasDisplay && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string display = displayToConnect();
    applicationLog().info("Connecting to " + display);
    auto application = std::make_unique<QApplication>(argc, argv);
    applicationLog().info("Connected to " + display);
    QApplication::setApplicationName(QStringLiteral("Navorel"));
    // Desktops match our windows to the installed desktop entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromStdString(AppDetails::idString()));
    return application;
}

// The delayed shutdown of a hidden launch, which quits through `server`
// once it serves.
void installDelayedShutdown(const std::unique_ptr<ActionServer>& server, const std::shared_ptr<Executor>& mainExecutor) {
    DependencyValues::set<DelayedShutdownKey>(DelayedShutdown::make(
        {
            .isAppHidden = [] { return !anyWindowVisible(); },
            .terminateApplication = [&server, mainExecutor] { quitOnceAnswered(server.get(), mainExecutor); },
            .mainExecutor = mainExecutor,
            .log = &DelayedShutdown::writeLogLine,
        },
        shutdownDelay()));
}

MainDelegate::Environment delegateEnvironment(bool hidden, const std::shared_ptr<Executor>& mainExecutor) {
    return {
        .isApplicationHidden = [hidden] { return hidden; },
        // A process of the test suite (the tests' own dependencies,
        // "NAVOREL_IS_RUNNING_TESTS=YES") serves actions but does no launch
        // work: no window of its own, no update check, no shutdown. A test
        // that watches a whole launch starts the application without it.
        .isTestProcess = [] { return DependencyValues::context() == DependencyContext::test; },
        .prepareDiagnostics = &MainDelegate::prepareLiveDiagnostics,
        .schedulePostLaunchWork = [mainExecutor](std::function<void()> work) { mainExecutor->post(std::move(work)); },
    };
}

// An application without a display cannot send keys, read windows or show
// a browser; one started on the display of a front end that asks can. This
// one quits as the idle quit does, answering what it has taken (other
// workflows' actions run to their end), so that the front end starts that one.
ActionService::MakeWayForADisplay makeWayForADisplay(const std::unique_ptr<ActionServer>& server,
                                                     const std::shared_ptr<Executor>& mainExecutor) {
    return [&server, mainExecutor] { quitOnceAnswered(server.get(), mainExecutor); };
}

// Serves actions on the socket in `folder`, and tells the front end that
// launched this start, which then connects. None when it cannot.
std::unique_ptr<ActionServer> startServing(const std::filesystem::path& folder, const ActionService& service,
                                           IdleHeapTrim& heapTrim, std::optional<UniqueFd> readiness, bool hidden) {
    const auto socket = actionSocketPath(folder);
    auto started = ActionServer::start(socket,
                                       [&service, &heapTrim](nlohmann::json request) {
                                           const IdleHeapTrim::Activity running(heapTrim);
                                           return service.answer(std::move(request));
                                       },
                                       WorkerPool::shared(),
                                       {.servingChanged = &holdDelayedShutdownWhileServing});
    if (!started) {
        applicationLog().error("Navorel cannot serve actions: " + started.error());
        return nullptr;
    }
    if (readiness) announceReadiness(std::move(*readiness));
    applicationLog().info(hidden ? "Launched hidden to serve actions on " + socket.string()
                                 : "Launched, serving actions on " + socket.string());
    SystemLog::copyToStandardError(false);
    return std::move(*started);
}

// What no action needs waits until the socket listens: a front end that
// launched us is waiting for its first answer. The session bus alone (for
// notices) takes tens of milliseconds to reach.
void finishLaunching(MainDelegate& delegate, const ShellHooks& hooks, const LaunchOptions& options,
                     std::optional<ShellTrayIcon>& tray, const std::function<void()>& reopenForPerson,
                     const std::shared_ptr<Executor>& mainExecutor) {
    logIdentification();
    // Every window shows the icon the desktop entry names.
    QApplication::setWindowIcon(applicationIcon());
    // Notices name the entry that starts the application as a click on a
    // notice does, for the desktop to start when the application has quit.
    LiveUserNotificationCenterClient::current()->setDesktopEntry(AppDetails::idString() + ".notification");

    delegate.applicationWillFinishLaunching();
    commandMenus() = makeMenuCommands(hooks);
    if (!options.hidden) tray.emplace(commandMenus(), reopenForPerson);
    const bool fromNotification = options.launchedFromNotification;
    mainExecutor->post([&delegate, fromNotification] { delegate.applicationDidFinishLaunching(fromNotification); });
}

// Ends the process once the event loop has ended. Actions still running on
// workers end with it: nothing may wait for the main thread any more.
[[noreturn]] void endAfterTheEventLoop(int status, ActionServer& server) {
    server.stop();
    ChromiumBrowserAccess::endHeadlessBrowsersWeStarted();
    applicationLog().info("Quitting");
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

QMenuBar* makeApplicationMenuBar(QWidget* parent) { return makeMenuBar(commandMenus(), parent); }

int runApplication(int argc, char** argv, const ApplicationSetup& setup) {
    const auto startedAt = std::filesystem::file_time_type::clock::now();
    // Taken first, so that no process started from here on inherits it.
    auto readiness = takeReadinessDescriptor();
    // The programs the actions start are the user's: they get the session's
    // environment, not what this process sets for itself below (Qt offscreen
    // without a display).
    recordSessionEnvironment();
    logTheStartToStandardError();
    // Before any socket, lock or display is touched: asking for help or the
    // version must work anywhere, also beside a running application.
    const auto options = parseLaunchOptions(std::vector<std::string>(argv, argv + argc));
    if (!options) {
        (options.error().toStandardError ? std::cerr : std::cout) << options.error().text << std::flush;
        return options.error().status;
    }
    applicationLog().info(options->hidden ? "Starting hidden" : "Starting");

    auto instance = becomeTheOnlyInstance(*options);
    if (!instance) return instance.error();
    removeWhatAKilledInstanceLeft(startedAt);

    const bool hasDisplay = !ActionProtocol::displayOfThisProcess().empty();
    const auto application = connectToTheDisplay(argc, argv, hasDisplay);
    quitOnTerminationSignals();

    auto mainExecutor = std::make_shared<QtMainExecutor>();
    DependencyValues::set<MainExecutorKey>(mainExecutor);
    // Serving from further down; the delayed shutdown quits through it.
    std::unique_ptr<ActionServer> server;
    installDelayedShutdown(server, mainExecutor);
    MainDelegate delegate(setup.hooks, delegateEnvironment(options->hidden, mainExecutor));
    QObject::connect(application.get(), &QGuiApplication::applicationStateChanged, [&delegate](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
    });

    // Browser scripts run in our own interpreter, which drives the browsers
    // over DevTools.
    installLiveChromiumBindings();
    ActionRegistry registry;
    if (setup.registerActions) setup.registerActions(registry);
    // A hidden launch shows nothing, its tray icon included, until a person
    // brings the application up.
    std::optional<ShellTrayIcon> tray;
    std::function<void()> reopenForPerson = [&tray, &delegate, &reopenForPerson] {
        if (!tray) tray.emplace(commandMenus(), reopenForPerson);
        reopen(delegate);
    };
    ActionService service(registry, [mainExecutor, &reopenForPerson] { mainExecutor->post(reopenForPerson); },
                          hasDisplay ? nullptr : makeWayForADisplay(server, mainExecutor));
    mapLargeBlocksApart();
    // Long enough that a workflow's steps in a row do not trim between them.
    IdleHeapTrim heapTrim(std::chrono::seconds(2));
    server = startServing(instance->folder, service, heapTrim, std::move(readiness), options->hidden);
    if (!server) return EXIT_FAILURE;

    finishLaunching(delegate, setup.hooks, *options, tray, reopenForPerson, mainExecutor);
    endAfterTheEventLoop(QApplication::exec(), *server);
}

} // namespace navorel
