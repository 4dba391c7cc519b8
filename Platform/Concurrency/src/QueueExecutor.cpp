/*
 * Runs tasks only when the test calls drain or advance, on the calling thread; delayed tasks sit
 * on a virtual clock that moves only in advance. One mutex guards the queues and the clock and is
 * released while a task runs, so tasks can post more.
 */
#include "Concurrency/QueueExecutor.h"

#include <algorithm>

namespace navorel {

// isCurrent reports the constructing thread, so postAndWait from that thread runs inline.
QueueExecutor::QueueExecutor() : owner_(std::this_thread::get_id()) {}

void QueueExecutor::post(Task task) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
}

ScheduledTask QueueExecutor::postAfter(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    return timed_.add(now_ + std::max(seconds, 0.0), std::move(task));
}

bool QueueExecutor::isCurrent() const { return std::this_thread::get_id() == owner_; }

std::size_t QueueExecutor::drain() {
    std::size_t count = 0;
    for (;;) {
        Task next;
        {
            std::lock_guard lock(mutex_);
            // Delayed tasks whose time has come count as ready.
            for (auto& due : timed_.takeDue(now_)) ready_.push_back(std::move(due));
            if (ready_.empty()) return count;
            next = std::move(ready_.front());
            ready_.pop_front();
        }
        next();
        ++count;
    }
}

void QueueExecutor::advance(double seconds) {
    // Example: at 0 with tasks due at 1 and 3, advance(2) sets the clock to 1, runs the first,
    // then stops at 2 with the second pending.
    const double target = now() + std::max(seconds, 0.0);
    drain();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            const auto nextDue = timed_.nextDue();
            if (!nextDue || *nextDue > target) { now_ = target; break; }
            now_ = std::max(now_, *nextDue);
        }
        drain();
    }
    drain();
}

double QueueExecutor::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t QueueExecutor::pendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + timed_.pendingCount();
}

} // namespace navorel
