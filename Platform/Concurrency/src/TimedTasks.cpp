/*
 * Keeps an executor's delayed tasks in an unsorted vector, each with a due time, an insertion
 * number for ties and a cancel flag shared with the returned ScheduledTask. Lookups scan the whole
 * vector; takeDue moves the due ones out sorted and wraps each so a later cancel still stops it.
 */
#include "Concurrency/TimedTasks.h"

#include <algorithm>

namespace navorel {

ScheduledTask TimedTasks::add(double due, Executor::Task task) {
    // Re-armed timers cancel their predecessors over and over; drop those.
    std::erase_if(tasks_, [](const Timed& t) { return t.cancelled->load(); });
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    tasks_.push_back({due, nextOrder_++, std::move(task), cancelled});
    return ScheduledTask(cancelled);
}

std::optional<double> TimedTasks::nextDue() const {
    std::optional<double> next;
    for (const auto& t : tasks_) {
        // Cancelled tasks are skipped so a cancelled earliest timer does not wake the executor
        // early.
        if (!t.cancelled->load() && (!next || t.due < *next)) next = t.due;
    }
    return next;
}

std::vector<Executor::Task> TimedTasks::takeDue(double now) {
    // stable_partition puts the tasks still in the future first and the due ones at the end.
    auto split = std::stable_partition(tasks_.begin(), tasks_.end(), [now](const Timed& t) { return t.due > now; });
    std::vector<Timed> due(std::make_move_iterator(split), std::make_move_iterator(tasks_.end()));
    tasks_.erase(split, tasks_.end());
    std::erase_if(tasks_, [](const Timed& t) { return t.cancelled->load(); });
    // Example: A due 2, then B and C both due 1; takeDue(1.5) answers B then C and keeps A.
    std::ranges::sort(due, [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    std::vector<Executor::Task> out;
    for (auto& t : due) {
        if (t.cancelled->load()) continue;
        // A task run before it in the same batch may still cancel it.
        out.push_back([task = std::move(t.task), cancelled = std::move(t.cancelled)] {
            if (!cancelled->load()) task();
        });
    }
    return out;
}

std::size_t TimedTasks::pendingCount() const {
    // Cancelled entries stay until the next add or takeDue, so they are counted out here.
    return static_cast<std::size_t>(std::ranges::count_if(tasks_, [](const Timed& t) { return !t.cancelled->load(); }));
}

} // namespace navorel
