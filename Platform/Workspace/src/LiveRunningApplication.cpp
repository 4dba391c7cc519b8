/*
 * Answers for one application process by reading its stat afresh on every call, with nothing
 * cached. The start time recorded at creation must match, and the process must not have ended.
 * Window questions go to X11 by pid.
 */
#include "LiveRunningApplication.h"

#include "Workspace/ProcessStat.h"
#include "X11Windows.h"

namespace navorel {

LiveRunningApplication::LiveRunningApplication(int pid, unsigned long long startTime,
                                               std::optional<std::string> bundleIdentifier, std::optional<std::string> name,
                                               ActivationPolicy policy, bool windowMayFollowItsEnd)
    : pid_(pid), startTime_(startTime), bundleIdentifier_(std::move(bundleIdentifier)), name_(std::move(name)),
      policy_(policy), windowMayFollowItsEnd_(windowMayFollowItsEnd) {}

bool LiveRunningApplication::isFinishedLaunching() const {
    if (!isAlive()) return false;
    // Without an X display no window can be checked, so running is enough; the same holds for a
    // process that is not regular.
    if (policy_ != ActivationPolicy::regular || !x11::displayNamed()) return true;
    return x11::hasWindowOfProcess(pid_);
}

bool LiveRunningApplication::activate() { return isAlive() && x11::activateWindowOfProcess(pid_); }

bool LiveRunningApplication::isAlive() const {
    const auto info = readProcessStat(pid_);
    return info && info->startTime == startTime_ && !info->hasEnded();
}

} // namespace navorel
