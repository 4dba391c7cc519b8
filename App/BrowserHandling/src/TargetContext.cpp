#include "BrowserHandling/TargetContext.h"

#include "Accessibility/Accessibility.h"
#include "BrowserHandling/TargetContextQuery.h"
#include "BrowserHandling/TaskWait.h"
#include "BrowserModel/ChromiumBrowserKind.h"
#include "ChromiumBrowser/ChromiumBrowserLocator.h"
#include "ChromiumBrowser/ChromiumBrowserRegistry.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Intents/IntentValue.h"
#include "Localization/Localization.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/StringExtensions.h"
#include "Workspace/Workspace.h"

#include <algorithm>
#include <cmath>

namespace navorel {

namespace {
constexpr std::string_view focussedID = ".focussed";

const SystemLog& logger() {
    static const SystemLog log("TargetContext");
    return log;
}

// Under the setting that keeps the application to browsers in its own
// profile folders, the processes of those of a supported browser; none
// when any instance will do (or the program is no supported browser).
std::optional<std::vector<int>> drivableBrowserProcesses(const std::string& lowercasedIdentifier) {
    const ChromiumBrowserKind* kind = chromiumBrowserKind(lowercasedIdentifier);
    if (!kind) return std::nullopt;
    const ChromiumBrowserLocator locator(BrowserHost::current());
    if (!locator.host().ownBrowsersOnly) return std::nullopt;
    std::vector<int> processes;
    for (const auto& browser : locator.running(*kind)) {
        if (locator.isOwnProfile(browser.userDataDir)) processes.push_back(browser.pid);
    }
    return processes;
}

// Of a browser's processes, those that the application may drive (a
// person's everyday browser is left alone).
std::vector<std::shared_ptr<RunningApplication>> drivable(std::vector<std::shared_ptr<RunningApplication>> running,
                                                          const std::string& lowercasedIdentifier) {
    if (const auto drivable = drivableBrowserProcesses(lowercasedIdentifier)) {
        std::erase_if(running, [&](const auto& application) {
            return std::ranges::find(*drivable, application->processIdentifier()) == drivable->end();
        });
    }
    return running;
}

BundleIdentifierMatch isProgram(const std::string& lowercasedIdentifier) {
    return [lowercasedIdentifier](std::string_view identifier) { return lowercased(identifier) == lowercasedIdentifier; };
}

// The running processes of the program, in the workspace's order.
std::vector<std::shared_ptr<RunningApplication>> runningProcesses(Workspace& workspace, const std::string& lowercasedIdentifier) {
    return drivable(workspace.runningApplicationsMatching(isProgram(lowercasedIdentifier)), lowercasedIdentifier);
}

// Of them, at least those that show a window: all the workspace needs to
// read of the processes while a wait follows the windows.
std::vector<std::shared_ptr<RunningApplication>> processesShowingWindows(Workspace& workspace,
                                                                         const std::string& lowercasedIdentifier) {
    return drivable(workspace.runningApplicationsShowingWindows(isProgram(lowercasedIdentifier)), lowercasedIdentifier);
}

// The first process of the program that shows a window, other than process
// `except`: a program started through a launcher runs in several (the
// launcher, what it started).
std::shared_ptr<RunningApplication> firstShowingAWindow(const std::vector<std::shared_ptr<RunningApplication>>& running,
                                                        std::optional<int> except = std::nullopt) {
    const auto shows = std::ranges::find_if(running, [&](const auto& application) {
        return application->processIdentifier() != except && application->isFinishedLaunching();
    });
    return shows == running.end() ? nullptr : *shows;
}

// The first running process of the program that shows a window, else the
// first. The windows are asked first: a program an action aims at shows
// one nearly always, and they tell it without a look at every process of
// the user (thousands on a busy desktop). Their processes come in the
// order of all of the program's, so the first of them that shows a window
// is the one a look at every process would answer, unless a copy that runs
// without a display (a headless browser) comes before it: one that can be
// brought forward is the better answer.
std::shared_ptr<RunningApplication> firstRunning(Workspace& workspace, const std::string& lowercasedIdentifier) {
    if (auto shows = firstShowingAWindow(processesShowingWindows(workspace, lowercasedIdentifier))) return shows;
    const auto running = runningProcesses(workspace, lowercasedIdentifier);
    if (auto shows = firstShowingAWindow(running)) return shows;
    return running.empty() ? nullptr : running.front();
}
} // namespace

const TargetContext& TargetContext::focussed() {
    static const TargetContext context(std::string(focussedID), "frontmost browser");
    return context;
}

std::optional<TargetContext> TargetContext::fromRunningApplication(const RunningApplication& application) {
    const auto identifier = application.bundleIdentifier();
    if (!identifier) return std::nullopt;
    std::string lowered = lowercased(*identifier);
    if (isBlank(lowered)) return std::nullopt;
    auto name = application.localizedName();
    if (!name || isBlank(*name)) return std::nullopt;
    return TargetContext(std::move(lowered), std::move(*name));
}

std::shared_ptr<RunningApplication> TargetContext::runningApplication() const {
    auto workspace = dependency<WorkspaceKey>();
    if (id() == focussedID) return workspace->frontmostApplication();
    return firstRunning(*workspace, id());
}

namespace {

ActivationError activationError(ActivationError::Kind kind, const TargetContext& target, std::string_view why) {
    std::string message;
    switch (kind) {
    case ActivationError::Kind::notFound:
        message = localized("activation.notFound", "No installed program has the id %@",
                            "Error of a menu or key action whose program is not installed; %@ is its id");
        break;
    case ActivationError::Kind::couldNotStart:
        message = localized("activation.couldNotStart", "%@ couldn't be started: %@",
                            "Error of a menu or key action whose program did not start; the program, then why");
        break;
    case ActivationError::Kind::quit:
        message = localized("activation.quit", "%@ quit while it was being brought forward",
                            "Error of a menu or key action whose program ended meanwhile; %@ is the program");
        break;
    }
    message = withPlaceholdersFilled(message, {kind == ActivationError::Kind::notFound
                                                   ? target.id()
                                                   : target.titleNaming(target.name() == target.id() ? "" : target.name()),
                                               std::string(why)});
    logger().error(message);
    DiagnosticsManager::log("\U0001F534 " + message);
    return {kind, std::move(message)};
}

// Starts the installed program `target` names, answering its process: a
// supported browser through the browsers' registry, which starts it in
// the application's own profile with a debugging port, so that the browser
// actions drive this very instance later; any other program from its
// desktop entry.
std::expected<std::shared_ptr<RunningApplication>, ActivationError> start(const TargetContext& target, Workspace& workspace) {
    // Started with nowhere to show its window, a program would run unseen
    // (a browser headless, without a menu bar), and nothing could ever
    // bring it forward.
    const auto noDisplay = [&] {
        return std::unexpected(activationError(ActivationError::Kind::couldNotStart, target,
                                               "there is no display to show its window on"));
    };
    if (chromiumBrowserKind(target.id())) {
        if (!workspace.canShowWindows()) return noDisplay();
        auto browser = dependency<ChromiumBrowserRegistryKey>()->browser(target.id());
        if (!browser) {
            const auto kind = browser.error().kind == BrowserAccessError::Kind::notInstalled
                                  ? ActivationError::Kind::notFound
                                  : ActivationError::Kind::couldNotStart;
            return std::unexpected(activationError(kind, target, browser.error().message()));
        }
        if (auto running = firstRunning(workspace, target.id())) return running;
        return std::unexpected(activationError(ActivationError::Kind::couldNotStart, target,
                                               "it answers, but its process is not among this user's"));
    }
    const auto location = workspace.urlForApplication(target.id());
    if (!location) {
        if (const auto entry = workspace.entryMissingItsCommand(target.id()))
            return std::unexpected(activationError(ActivationError::Kind::couldNotStart, target, missingCommandReason(*entry)));
        return std::unexpected(activationError(ActivationError::Kind::notFound, target, ""));
    }
    if (!workspace.canShowWindows()) return noDisplay();
    // Accessibility is turned on for the session when first used, and a
    // program started from then on joins the bus (a Qt program decides as it
    // starts): the menu actions find its menus, the key actions its focus.
    dependency<AccessibilityKey>()->turnOnForSession();
    auto opened = workspace.openApplication(*location);
    if (!opened) return std::unexpected(activationError(ActivationError::Kind::couldNotStart, target, opened.error().description));
    return std::move(*opened);
}

} // namespace

std::expected<Activation, ActivationError> TargetContext::activateApp() const {
    auto workspace = dependency<WorkspaceKey>();
    const auto wait = dependency<TaskWaitKey>();

    auto application = id() == focussedID ? workspace->frontmostApplication() : firstRunning(*workspace, id());
    // The frontmost target, as every other, is a program that a desktop entry names.
    if (application && id() == focussedID && !application->bundleIdentifier()) application = nullptr;
    const bool started = !application;
    if (!application) {
        if (id() == focussedID) {
            return std::unexpected(ActivationError{
                ActivationError::Kind::notFound,
                localized("activation.nothingInFront", "No installed program is in front",
                          "Error of a menu action aimed at the frontmost program when none with a desktop entry is")});
        }
        // Said in the log, since the action's answer is then the new copy's.
        logger().info(titleNaming(name()) + " does not run: starting it");
        auto launched = start(*this, *workspace);
        if (!launched) return std::unexpected(launched.error());
        application = std::move(*launched);
    }

    // Brought forward at once when its window shows already, else once it does.
    application->activate();
    const long pauseLimit = std::lround((started ? launchWaitLimit : runningWaitLimit) / activationPause);
    bool waitedForIt = false;
    for (long pauses = 0; !application->isFinishedLaunching();) {
        // The window may show in another of the program's processes: one its
        // launcher started, or a copy that runs already and took the request over.
        if (id() != focussedID) {
            if (auto shows = firstShowingAWindow(processesShowingWindows(*workspace, id()), application->processIdentifier())) {
                application = std::move(shows);
                waitedForIt = true;
                break;
            }
        }
        if (application->isTerminated()) {
            // A launcher may hand over to a process of the same program and
            // end; that one is the program.
            auto successor = started ? firstRunning(*workspace, id()) : nullptr;
            if (successor && !successor->isTerminated()) {
                application = std::move(successor);
                waitedForIt = true;
                continue;
            }
            // One that handed the start to a copy that runs already leaves no
            // process behind: the window it announced shows in that copy.
            const bool windowMayFollow = started && application->windowMayFollowItsEnd() && pauses < pauseLimit;
            if (!windowMayFollow) {
                return std::unexpected(started ? activationError(ActivationError::Kind::couldNotStart, *this,
                                                                 "it ended before it showed a window")
                                               : activationError(ActivationError::Kind::quit, *this, ""));
            }
        }
        if (pauses >= pauseLimit) return Activation{std::move(application), started};
        wait(activationPause);
        ++pauses;
        waitedForIt = true;
    }
    if (waitedForIt) application->activate();
    return Activation{std::move(application), started};
}

std::string missingCommandReason(const EntryWithoutCommand& entry) {
    return withPlaceholdersFilled(
        localized("activation.commandMissing", "its desktop entry %@ runs %@, which is not installed",
                  "Why a program can't be started; the desktop entry's file, then the command it names"),
        {entry.location.string(), entry.command});
}

std::string TargetContext::titleNaming(std::string_view name) const {
    if (name.empty()) return id();
    return std::string(name) + " (" + id() + ")";
}

std::string TargetContext::typeDisplayName() {
    return AppEntityDefinition<TargetContext>::typeDisplayRepresentation().resolved();
}

std::string TargetContext::displayTitle() const {
    return AppEntityDefinition<TargetContext>::displayRepresentation(*this).title.resolved();
}

LocalizedText AppEntityDefinition<TargetContext>::typeDisplayRepresentation() {
    return {"entity.TargetContext.typeDisplayRepresentation", "Interaction Target (Navorel, static snapshot)",
            "Type name for a target context reference returned to Shortcuts; displayed as \"Interaction Target "
            "(Navorel, static snapshot)\". Keep Navorel verbatim."};
}

DisplayRepresentation AppEntityDefinition<TargetContext>::displayRepresentation(const TargetContext& context) {
    if (context.id() == focussedID) {
        return {{"entity.TargetContext.query.item.frontmostBrowser", "frontmost browser",
                 "Browser picker choice that targets whichever supported browser is currently frontmost. Use a "
                 "concise noun phrase."}};
    }
    return {LocalizedText::verbatim(context.name())};
}

const std::vector<EntityProperty<TargetContext>>& AppEntityDefinition<TargetContext>::properties() {
    static const std::vector<EntityProperty<TargetContext>> list{
        entityProperty<TargetContext>("id", &TargetContext::id, &TargetContext::setId),
        entityProperty<TargetContext>("name", &TargetContext::name, &TargetContext::setName),
    };
    return list;
}

std::shared_ptr<const EntityQuery<TargetContext>> AppEntityDefinition<TargetContext>::defaultQuery() {
    static const auto query = std::make_shared<const TargetContextQuery>();
    return query;
}

} // namespace navorel
