/*
 * Provides `Task::wait` as a stoppable sleep on `ContinuousClock`, and the delayed-task timer: one
 * `ThreadExecutor` shared for the whole process when live, and a fresh `QueueExecutor` for each
 * test value.
 */
#include "TaskExtensions/Task.h"

#include "Concurrency/ContinuousClock.h"
#include "Concurrency/QueueExecutor.h"
#include "Concurrency/ThreadExecutor.h"

namespace navorel {

void Task::wait(double seconds, std::stop_token stop) { ContinuousClock::sleep(seconds, std::move(stop)); }

DelayedTaskTimerKey::Value DelayedTaskTimerKey::liveValue() {
    static const Value timer = std::make_shared<ThreadExecutor>();
    return timer;
}

DelayedTaskTimerKey::Value DelayedTaskTimerKey::testValue() { return std::make_shared<QueueExecutor>(); }

} // namespace navorel
