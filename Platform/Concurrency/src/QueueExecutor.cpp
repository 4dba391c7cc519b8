#include "Concurrency/QueueExecutor.h"

#include <algorithm>

namespace navorel {

QueueExecutor::QueueExecutor() : owner_(std::this_thread::get_id()) {}

void QueueExecutor::post(Task task) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
}

ScheduledTask QueueExecutor::postAfter(double seconds, Task task) {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    std::lock_guard lock(mutex_);
    timed_.push_back({now_ + std::max(seconds, 0.0), nextOrder_++, std::move(task), cancelled});
    return ScheduledTask(cancelled);
}

bool QueueExecutor::isCurrent() const { return std::this_thread::get_id() == owner_; }

std::size_t QueueExecutor::drain() {
    std::size_t count = 0;
    for (;;) {
        Task next;
        {
            std::lock_guard lock(mutex_);
            // Delayed tasks whose time has come count as ready.
            std::stable_sort(timed_.begin(), timed_.end(),
                             [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
            while (!timed_.empty() && timed_.front().due <= now_) {
                Timed due = std::move(timed_.front());
                timed_.erase(timed_.begin());
                if (!due.cancelled->load()) ready_.push_back(std::move(due.task));
            }
            if (ready_.empty()) return count;
            next = std::move(ready_.front());
            ready_.pop_front();
        }
        next();
        ++count;
    }
}

void QueueExecutor::advance(double seconds) {
    const double target = now() + std::max(seconds, 0.0);
    drain();
    for (;;) {
        double nextDue;
        {
            std::lock_guard lock(mutex_);
            auto it = std::min_element(timed_.begin(), timed_.end(),
                                       [](const Timed& a, const Timed& b) { return a.due < b.due; });
            if (it == timed_.end() || it->due > target) { now_ = target; break; }
            nextDue = it->due;
            now_ = std::max(now_, nextDue);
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
    std::size_t timed = std::count_if(timed_.begin(), timed_.end(), [](const Timed& t) { return !t.cancelled->load(); });
    return ready_.size() + timed;
}

} // namespace navorel
