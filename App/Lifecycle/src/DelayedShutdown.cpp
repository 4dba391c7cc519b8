/*
 * Runs the hidden application's countdown: activate records the request and its completion,
 * scheduleTerminationIfNeeded posts a delayed task on the main executor tagged with a fresh job
 * ID, and timerDidFire acts only while that ID is still the pending one, so any cancel or re-arm
 * turns older tasks into no-ops. Holds counted by beginHold and endHold suspend the countdown, and
 * the free functions reach the process's instance from other threads by posting to the main
 * executor.
 */
#include "Lifecycle/DelayedShutdown.h"

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Diagnosing/DiagnosticsManager.h"
#include "Logging/SystemLog.h"

namespace navorel {

std::shared_ptr<DelayedShutdown> DelayedShutdown::make(Hooks hooks, double delay) {
    // The constructor is private, so make_shared cannot reach it; shared ownership is needed for
    // weak_from_this when scheduling.
    return std::shared_ptr<DelayedShutdown>(new DelayedShutdown(std::move(hooks), delay));
}

DelayedShutdown::DelayedShutdown(Hooks hooks, double delay) : hooks_(std::move(hooks)), delay_(delay) {}

DelayedShutdown::Hooks DelayedShutdown::detachedHooks() {
    return Hooks{
        .isAppHidden = [] { return false; },
        .terminateApplication = [] {},
        // Looked up when a countdown starts: a dependency's value must not
        // look up another while the registry makes it.
        .mainExecutor = nullptr,
        .log = &DelayedShutdown::writeLogLine,
    };
}

void DelayedShutdown::writeLogLine(std::string_view line, std::source_location where) {
    static const SystemLog systemLog("DelayedShutdown");
    systemLog.info(line, where);
    DiagnosticsManager::log(line, where);
}

void DelayedShutdown::log(std::string_view line, std::source_location where) const {
    if (hooks_.log) hooks_.log(line, where);
}

void DelayedShutdown::activate(std::function<void()> completion) {
    // A visible application only logs and leaves every field unchanged, so nothing is armed.
    if (!hooks_.isAppHidden()) {
        log("Not started by service/action, no shutdown scheduling");
        return;
    }
    isActivationRequested_ = true;
    // A later activation replaces the earlier completion, so only the latest one runs.
    pendingTimerCompletion_ = std::move(completion);
    scheduleTerminationIfNeeded();
}

void DelayedShutdown::deactivate() {
    isActivationRequested_ = false;
    pendingTimerCompletion_ = nullptr;
    cancelPendingJob();
    log("Deactivated scheduled automatic app shutdown");
}

void DelayedShutdown::beginHold() {
    ++activeHoldCount_;
    cancelPendingJob();
    log("Held scheduled automatic app shutdown");
}

void DelayedShutdown::endHold() {
    // A release without a hold is ignored, so the count never goes below zero.
    if (activeHoldCount_ <= 0) return;
    --activeHoldCount_;
    // When the last hold is released this re-arms the full delay counted from now; while other
    // holds remain, scheduling returns at once.
    scheduleTerminationIfNeeded();
}

void DelayedShutdown::scheduleTerminationIfNeeded() {
    if (!isActivationRequested_) return;
    if (activeHoldCount_ != 0) return;
    if (!hooks_.isAppHidden()) return;
    cancelPendingJob();
    // IDs start at 1 and grow with every scheduling, so no two countdowns share one.
    const std::uint64_t jobID = nextJobID_++;
    // The task holds only a weak pointer, so it does not keep the object alive and does nothing
    // once the object is gone.
    std::weak_ptr<DelayedShutdown> weakSelf = weak_from_this();
    auto executor = hooks_.mainExecutor ? hooks_.mainExecutor : dependency<MainExecutorKey>();
    pendingJob_ = executor->postAfter(delay_, [weakSelf, executor, jobID] {
        auto fire = [weakSelf, jobID] {
            if (auto self = weakSelf.lock()) self->timerDidFire(jobID);
        };
        // When the timer task runs off the executor's own thread, the firing is forwarded to the
        // executor and waited for.
        if (executor->isCurrent()) fire();
        else executor->postAndWait(fire);
    });
    pendingJobID_ = jobID;
    log("(Re-)scheduled automatic app shutdown");
}

void DelayedShutdown::cancelPendingJob() {
    pendingJob_.cancel();
    pendingJob_ = ScheduledTask();
    pendingJobID_.reset();
}

void DelayedShutdown::timerDidFire(std::uint64_t jobID) {
    // A task from a cancelled or replaced countdown finds another ID or none; for example,
    // activating at 0 schedules job 1 and activating at 60 schedules job 2, so job 1's task, if it
    // still runs, compares 1 with 2 and returns.
    if (pendingJobID_ != jobID) return;
    if (hooks_.isAppHidden()) {
        // State is cleared before the completion and the termination run, and the completion runs
        // first.
        auto completion = std::move(pendingTimerCompletion_);
        isActivationRequested_ = false;
        pendingTimerCompletion_ = nullptr;
        cancelPendingJob();
        if (completion) completion();
        hooks_.terminateApplication();
        return;
    }
    isActivationRequested_ = false;
    pendingTimerCompletion_ = nullptr;
    cancelPendingJob();
    log("Skipped automatic shutdown because app UI became visible");
}

void holdDelayedShutdownWhileServing(bool serving) {
    // Posts without waiting, so a server thread never blocks on the main executor.
    dependency<MainExecutorKey>()->post([serving] {
        const auto shutdown = dependency<DelayedShutdownKey>();
        if (serving) shutdown->beginHold();
        else shutdown->endHold();
    });
}

void activateDelayedShutdownForAction() {
    // Waits until activate has run on the main executor.
    dependency<MainExecutorKey>()->postAndWait([] { dependency<DelayedShutdownKey>()->activate({}); });
}

} // namespace navorel
