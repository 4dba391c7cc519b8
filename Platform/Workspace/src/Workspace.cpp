/*
 * Narrows running applications to those whose bundle identifier the given predicate accepts,
 * filtering a copy of the list. Here the lookup of applications showing windows returns that same
 * list, and no entry is reported as missing its command.
 */
#include "Workspace/Workspace.h"

namespace navorel {

std::vector<std::shared_ptr<RunningApplication>>
Workspace::runningApplicationsMatching(const BundleIdentifierMatch& matches) {
    return onlyMatching(runningApplications(), matches);
}

std::vector<std::shared_ptr<RunningApplication>>
Workspace::onlyMatching(std::vector<std::shared_ptr<RunningApplication>> running, const BundleIdentifierMatch& matches) {
    std::erase_if(running, [&](const std::shared_ptr<RunningApplication>& application) {
        const auto identifier = application->bundleIdentifier();
        // An application without an identifier is dropped before matches is called.
        return !identifier || !matches(*identifier);
    });
    return running;
}

std::vector<std::shared_ptr<RunningApplication>>
Workspace::runningApplicationsShowingWindows(const BundleIdentifierMatch& matches) {
    return runningApplicationsMatching(matches);
}

std::optional<EntryWithoutCommand> Workspace::entryMissingItsCommand(std::string_view /*bundleIdentifier*/) {
    return std::nullopt;
}

} // namespace navorel
