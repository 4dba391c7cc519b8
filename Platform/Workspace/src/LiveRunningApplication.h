#pragma once

#include "Workspace/Workspace.h"

#include <optional>
#include <string>

namespace navorel {

// A running application as the workspace found it: its process, known by
// its id with its start time, so that a later process that got the id is
// never taken for it.
class LiveRunningApplication final : public RunningApplication {
public:
    LiveRunningApplication(int pid, unsigned long long startTime, std::optional<std::string> bundleIdentifier,
                           std::optional<std::string> name, ActivationPolicy policy, bool windowMayFollowItsEnd = false);

    std::optional<std::string> bundleIdentifier() const override { return bundleIdentifier_; }
    std::optional<std::string> localizedName() const override { return name_; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    int processIdentifier() const override { return pid_; }

    // An ordinary application has finished launching once it shows a
    // window; without a display, or for one without windows, running is enough.
    bool isFinishedLaunching() const override;
    bool isTerminated() const override { return !isAlive(); }
    bool windowMayFollowItsEnd() const override { return windowMayFollowItsEnd_; }
    bool activate() override;

private:
    // The same process, not a later one that got its id, and not one that
    // has ended and waits to be reaped.
    bool isAlive() const;

    int pid_;
    unsigned long long startTime_;
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> name_;
    ActivationPolicy policy_;
    bool windowMayFollowItsEnd_;
};

} // namespace navorel
