#pragma once

#include "Concurrency/Executor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string_view>

namespace navorel {

// Quits an application that was launched hidden (to serve an action) once it
// has had nothing to do for a while: `delay` seconds after the latest action
// started, unless a window became visible meanwhile or a hold is taken. Every
// action arms it at its start; the application arms it at the end of a hidden
// launch, disarms it when it shows its user interface, and holds it off while
// background work runs.
//
// Lives on the main executor: every member is called there, and the countdown
// runs there too, on the continuous clock.
class DelayedShutdown : public std::enable_shared_from_this<DelayedShutdown> {
public:
    struct Hooks {
        std::function<bool()> isAppHidden;
        std::function<void()> terminateApplication;
        // The process's main executor when none is given.
        std::shared_ptr<Executor> mainExecutor;
        std::function<void(std::string_view line, std::source_location where)> log;
    };

    // 120.1, not 120.
    static constexpr double standardDelay = 120.1;

    static std::shared_ptr<DelayedShutdown> make(Hooks hooks, double delay = standardDelay);

    // Hooks for a process without an application: nothing is ever hidden, so
    // nothing is ever armed; lines are written as `writeLogLine` does.
    static Hooks detachedHooks();
    // Writes to the system log under the category "DelayedShutdown" and to
    // the diagnostics log, both with the caller's place.
    static void writeLogLine(std::string_view line, std::source_location where);

    void activate(std::function<void()> completion);
    void deactivate();
    void beginHold();
    void endHold();
    void scheduleTerminationIfNeeded();
    void cancelPendingJob();
    void timerDidFire(std::uint64_t jobID);

    bool isActivationRequested() const { return isActivationRequested_; }
    int activeHoldCount() const { return activeHoldCount_; }
    bool hasPendingJob() const { return pendingJobID_.has_value(); }
    double delay() const { return delay_; }

private:
    DelayedShutdown(Hooks hooks, double delay);
    void log(std::string_view line, std::source_location where = std::source_location::current()) const;

    Hooks hooks_;
    const double delay_;
    ScheduledTask pendingJob_;
    std::optional<std::uint64_t> pendingJobID_;
    std::uint64_t nextJobID_ = 1;
    std::function<void()> pendingTimerCompletion_;
    bool isActivationRequested_ = false;
    int activeHoldCount_ = 0;
};

// The process's delayed shutdown. The application installs one wired to its
// windows and its event loop at start-up; elsewhere the detached one serves.
struct DelayedShutdownKey {
    using Value = std::shared_ptr<DelayedShutdown>;
    static Value liveValue() { return DelayedShutdown::make(DelayedShutdown::detachedHooks()); }
    static Value testValue() { return DelayedShutdown::make(DelayedShutdown::detachedHooks()); }
};

// What every action does at its start: on the main executor, arm (or re-arm)
// the delayed shutdown with an empty completion. Returns once that is done.
void activateDelayedShutdownForAction();

// Holds the process's delayed shutdown while the application serves
// requests, as its action server reports them: from true (a connection
// opened while none was open) to false (the last open one closed). So a
// hidden application never quits under a request that is still arriving,
// being answered or being read by its front end, and the count starts again
// when the last one ends. Called on any thread, in the order of the changes;
// it never waits for the main executor, where the hold is taken in turn.
void holdDelayedShutdownWhileServing(bool serving);

} // namespace navorel
