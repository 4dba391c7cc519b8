/*
 * Keeps the installed applications, read once from the workspace, as target contexts ordered by
 * lower-cased name, and builds picker sections for the frontmost-browser choice, the running
 * supported browsers and the installed supported browsers. A single instance is shared through
 * shared(), which reads the workspace dependency only on its first call.
 */
#include "BrowserHandling/TargetContextManager.h"

#include "Dependencies/DependencyValues.h"
#include "StringExtensions/StringExtensions.h"

#include <algorithm>

namespace navorel {

TargetContextManager::TargetContextManager(Workspace& workspace) {
    struct Entry {
        std::string sortKey;
        TargetContext context;
    };
    std::vector<Entry> entries;
    for (const auto& application : workspace.installedApplications()) {
        TargetContext context(application.bundleIdentifier, application.name);
        entries.push_back({lowercased(context.name()), std::move(context)});
    }
    // Stable, so two applications whose names lower-case alike keep the workspace's order; each
    // key is lower-cased once per entry, not in every comparison.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    for (auto& entry : entries) installedApps_.insert(std::move(entry.context));
}

TargetContextManager& TargetContextManager::shared() {
    // A function-local static: it is built on the first call with whatever workspace the
    // dependency holds then, and every later call returns that same instance.
    static TargetContextManager manager(*dependency<WorkspaceKey>());
    return manager;
}

std::vector<TargetContextManager::AppSection> TargetContextManager::browserPickerSections(bool dynamic, bool running,
                                                                                          bool installed) {
    // Sections always come in the order dynamic, running, installed, each only when its flag is
    // set; with all three flags false the list is empty.
    std::vector<AppSection> sections;
    if (dynamic) {
        sections.push_back({{"entity.TargetContext.query.section.dynamic", "Dynamic",
                             "Query section label grouping dynamic choices for the target context reference picker."},
                            TargetContextSet{TargetContext::focussed()}});
    }
    if (running) {
        sections.push_back(
            {{"entity.TargetContext.query.section.runningBrowsers", "Running browsers",
              "Query section label grouping running browsers choices for the target context reference picker."},
             runningSupportedBrowsers()});
    }
    if (installed) {
        sections.push_back(
            {{"entity.TargetContext.query.section.installedBrowsers", "Installed browsers",
              "Query section label grouping installed browsers choices for the target context reference picker."},
             installedSupportedBrowsers()});
    }
    return sections;
}

} // namespace navorel
