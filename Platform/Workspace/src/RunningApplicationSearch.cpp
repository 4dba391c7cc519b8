/*
 * A workspace that is itself a RunningApplicationSearch answers directly; otherwise its running
 * applications are listed, and those without an identifier, or whose identifier `matches` rejects,
 * are dropped.
 */
#include "Workspace/RunningApplicationSearch.h"

namespace navorel {

std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(Workspace& workspace,
                                                                             const BundleIdentifierMatch& matches) {
    if (auto* search = dynamic_cast<RunningApplicationSearch*>(&workspace)) return search->runningApplicationsMatching(matches);
    auto running = workspace.runningApplications();
    std::erase_if(running, [&](const std::shared_ptr<RunningApplication>& application) {
        const auto identifier = application->bundleIdentifier();
        return !identifier || !matches(*identifier);
    });
    return running;
}

} // namespace navorel
