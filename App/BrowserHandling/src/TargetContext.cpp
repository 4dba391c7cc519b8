#include "BrowserHandling/TargetContext.h"

#include "BrowserHandling/TargetContextQuery.h"
#include "BrowserHandling/TaskWait.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Intents/IntentValue.h"
#include "Localization/Localization.h"
#include "Logging/SystemLog.h"
#include "StringExtensions/StringExtensions.h"
#include "Workspace/Workspace.h"

namespace navorel {

namespace {
constexpr std::string_view focussedID = ".focussed";
constexpr double launchPause = 0.2;
constexpr double launchWaitLimit = 5.0;

const SystemLog& logger() {
    static const SystemLog log("TargetContext");
    return log;
}

std::shared_ptr<RunningApplication> firstRunning(Workspace& workspace, const std::string& lowercasedIdentifier) {
    auto running = workspace.runningApplicationsMatching(
        [&](std::string_view identifier) { return lowercased(identifier) == lowercasedIdentifier; });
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

std::shared_ptr<RunningApplication> TargetContext::activateApp() const {
    auto workspace = dependency<WorkspaceKey>();
    const auto wait = dependency<TaskWaitKey>();

    std::string identifier;
    if (id() == focussedID) {
        auto frontmost = workspace->frontmostApplication();
        if (!frontmost) return nullptr;
        auto frontIdentifier = frontmost->bundleIdentifier();
        if (!frontIdentifier) return nullptr;
        identifier = lowercased(*frontIdentifier);
    } else {
        identifier = id();
    }

    const auto location = workspace->urlForApplication(identifier);
    if (!location) {
        const std::string message = "Application with bundle identifier '" + identifier + "' not found";
        DiagnosticsManager::log("🔴 " + message);
        logger().error(message);
        return nullptr;
    }

    if (auto opened = workspace->openApplication(*location); !opened) {
        DiagnosticsManager::log(opened.error(), "🔴 Failed to launch application");
        logger().error("Failed to launch application: " + opened.error().description);
        return nullptr;
    }

    wait(launchPause);

    auto application = firstRunning(*workspace, identifier);
    if (application) {
        application->activate();
        if (application->isFinishedLaunching()) return application;
    }

    // The lookup is not repeated: an application that was not running right
    // after the launch is waited for all the same, then reported missing.
    double elapsed = 0.0;
    while (true) {
        wait(launchPause);
        elapsed += launchPause;
        if (application && application->isFinishedLaunching()) return application;
        if (elapsed > launchWaitLimit) return application;
    }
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
