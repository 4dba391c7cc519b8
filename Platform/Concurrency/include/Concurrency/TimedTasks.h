#pragma once

#include "Concurrency/Executor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace navorel {

// The delayed tasks of an executor, by due time on the executor's clock.
// Not synchronised: the executor guards it with its own lock.
class TimedTasks {
public:
    ScheduledTask add(double due, Executor::Task task);

    // The earliest due time among the tasks not cancelled.
    std::optional<double> nextDue() const;

    // Removes the tasks due at `now` and answers them in due order (ties in
    // the order they were added); cancelled tasks are dropped, and a task
    // cancelled after this call still does nothing when run.
    std::vector<Executor::Task> takeDue(double now);

    std::size_t pendingCount() const;

private:
    struct Timed {
        double due;
        std::uint64_t order;
        Executor::Task task;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    std::vector<Timed> tasks_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace navorel
