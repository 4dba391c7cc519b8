/*
 * Runs tasks serially on its own jthread; post and postAfter both file tasks in one TimedTasks by
 * due time on the continuous clock and wake the thread, which waits for the earliest due time,
 * takes the due batch and runs it outside the lock.
 */
#include "Concurrency/ThreadExecutor.h"

#include "Concurrency/ContinuousClock.h"

#include <algorithm>

namespace navorel {

ThreadExecutor::ThreadExecutor() : thread_([this](std::stop_token stop) { run(stop); }) {}

ThreadExecutor::~ThreadExecutor() {
    // Waking the thread lets run leave its wait; the jthread member's destructor then joins it,
    // and tasks not yet taken are never run.
    thread_.request_stop();
    wake_.notify_all();
}

void ThreadExecutor::post(Task task) { postAfter(0, std::move(task)); }

ScheduledTask ThreadExecutor::postAfter(double seconds, Task task) {
    ScheduledTask scheduled;
    {
        std::lock_guard lock(mutex_);
        scheduled = queue_.add(ContinuousClock::now() + std::max(seconds, 0.0), std::move(task));
    }
    // A task earlier than the one the thread waits for must cut that wait short.
    wake_.notify_all();
    return scheduled;
}

bool ThreadExecutor::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void ThreadExecutor::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const auto next = queue_.nextDue();
        if (!next) {
            wake_.wait(lock, stop, [this] { return queue_.nextDue().has_value(); });
            continue;
        }
        const double wait = *next - ContinuousClock::now();
        if (wait > 0) {
            // Re-evaluated after every wake: a new, earlier task may have arrived.
            wake_.wait_for(lock, stop, std::chrono::duration<double>(std::min(wait, 1.0)), [] { return false; });
            continue;
        }
        auto due = queue_.takeDue(ContinuousClock::now());
        // Unlocked while tasks run so they can post to this executor without deadlock.
        lock.unlock();
        for (auto& task : due) task();
        lock.lock();
    }
}

} // namespace navorel
