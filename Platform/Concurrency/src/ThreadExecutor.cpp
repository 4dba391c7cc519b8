#include "Concurrency/ThreadExecutor.h"

#include "Concurrency/ContinuousClock.h"

#include <algorithm>

namespace navorel {

ThreadExecutor::ThreadExecutor() : thread_([this](std::stop_token stop) { run(stop); }) {}

ThreadExecutor::~ThreadExecutor() {
    thread_.request_stop();
    wake_.notify_all();
}

void ThreadExecutor::post(Task task) { postAfter(0, std::move(task)); }

ScheduledTask ThreadExecutor::postAfter(double seconds, Task task) {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({ContinuousClock::now() + std::max(seconds, 0.0), nextOrder_++, std::move(task), cancelled});
    }
    wake_.notify_all();
    return ScheduledTask(cancelled);
}

bool ThreadExecutor::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void ThreadExecutor::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (queue_.empty()) {
            wake_.wait(lock, stop, [this] { return !queue_.empty(); });
            continue;
        }
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Timed& a, const Timed& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        const double wait = next->due - ContinuousClock::now();
        if (wait > 0) {
            // Re-evaluated after every wake: a new, earlier task may have arrived.
            wake_.wait_for(lock, stop, std::chrono::duration<double>(std::min(wait, 1.0)), [] { return false; });
            continue;
        }
        Timed due = std::move(*next);
        queue_.erase(next);
        if (due.cancelled->load()) continue;
        lock.unlock();
        due.task();
        lock.lock();
    }
}

} // namespace navorel
