#pragma once

#include "Workspace/Workspace.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace navorel {

using BundleIdentifierMatch = std::function<bool(std::string_view bundleIdentifier)>;

// What a workspace offers that can find some running applications without
// identifying every process of the user, which on a busy desktop takes far
// longer than the browser action that asked.
class RunningApplicationSearch {
public:
    virtual ~RunningApplicationSearch() = default;

    // The running applications whose bundle identifier `matches` accepts, in
    // the order of the workspace's `runningApplications()`.
    virtual std::vector<std::shared_ptr<RunningApplication>>
    runningApplicationsMatching(const BundleIdentifierMatch& matches) = 0;
};

// The running applications whose bundle identifier `matches` accepts: by the
// workspace's own search where it has one, else picked from all of them.
std::vector<std::shared_ptr<RunningApplication>> runningApplicationsMatching(Workspace& workspace,
                                                                             const BundleIdentifierMatch& matches);

} // namespace navorel
