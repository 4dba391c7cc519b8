#include "BrowserHandling/TargetContextQuery.h"

#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextManager.h"
#include "Dependencies/DependencyValues.h"
#include "StringExtensions/StringExtensions.h"
#include "Workspace/Workspace.h"

#include <algorithm>

namespace navorel {

namespace {
bool isAmong(const std::vector<std::string>& identifiers, const std::string& identifier) {
    return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}
} // namespace

std::vector<TargetContext> TargetContextQuery::entitiesFor(const std::vector<std::string>& identifiers) const {
    std::vector<TargetContext> found;
    // The choices are the frontmost browser and the supported browsers:
    // other programs' identifiers need no look for the running browsers.
    const bool namesAChoice = std::ranges::any_of(identifiers, [](const std::string& identifier) {
        return identifier == TargetContext::focussed().id() ||
               std::ranges::any_of(supportedBrowsers(), [&](const TargetContext& browser) { return browser.id() == identifier; });
    });
    for (const auto& section : TargetContextManager::browserPickerSections(namesAChoice, namesAChoice, namesAChoice)) {
        for (const auto& item : section.items) {
            if (isAmong(identifiers, item.id())) found.push_back(item);
        }
    }
    // A program that is no browser is named by the identifier it runs under.
    std::vector<std::string> programs;
    for (const auto& identifier : identifiers) {
        const bool isBrowser = std::ranges::any_of(found, [&](const TargetContext& context) { return context.id() == identifier; });
        if (!isBrowser) programs.push_back(identifier);
    }
    if (programs.empty()) return found;
    const auto isProgram = [&](std::string_view identifier) { return isAmong(programs, lowercased(identifier)); };
    const auto take = [&](const std::vector<std::shared_ptr<RunningApplication>>& running) {
        for (const auto& application : running) {
            auto context = TargetContext::fromRunningApplication(*application);
            if (!context || !isAmong(programs, context->id())) continue;
            std::erase(programs, context->id());
            found.push_back(std::move(*context));
        }
    };
    // A program that shows a window is found from the windows; only the
    // others need a look at every process of the user (thousands on a busy
    // desktop).
    const auto workspace = dependency<WorkspaceKey>();
    take(workspace->runningApplicationsShowingWindows(isProgram));
    if (!programs.empty()) take(workspace->runningApplicationsMatching(isProgram));
    return found;
}

std::vector<TargetContext> TargetContextQuery::entitiesMatching(const std::string& /*text*/) const { return {}; }

std::expected<TargetContext, std::string> installedProgram(const std::string& identifier) {
    const std::string lowered = lowercased(identifier);
    // Programs are found by their lower-cased identifier only.
    if (lowered != identifier) return std::unexpected("program identifiers are written in lower case: " + lowered);
    // Asked afresh: the program may have been installed since the last look.
    for (const auto& installed : dependency<WorkspaceKey>()->installedApplications()) {
        if (lowercased(installed.bundleIdentifier) == identifier) return TargetContext(identifier, installed.name);
    }
    if (const auto entry = dependency<WorkspaceKey>()->entryMissingItsCommand(identifier))
        return std::unexpected(entry->name + " (" + identifier + ") can't be started: " + missingCommandReason(*entry));
    return std::unexpected("no installed program has the id " + identifier);
}

} // namespace navorel
