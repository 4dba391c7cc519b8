#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/TimedTasks.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace navorel {

// A drainable executor with its own virtual clock, for tests: nothing runs
// until the test drains the queue or advances time.
class QueueExecutor final : public Executor {
public:
    QueueExecutor();

    void post(Task task) override;
    ScheduledTask postAfter(double seconds, Task task) override;
    bool isCurrent() const override;

    // Runs queued tasks (and any they post) until the queue is empty.
    // Answers how many ran.
    std::size_t drain();
    // Moves the virtual clock forward, running due delayed tasks in time order
    // and draining after each.
    void advance(double seconds);
    double now() const;
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<Task> ready_;
    TimedTasks timed_;
    double now_ = 0;
    std::thread::id owner_;
};

} // namespace navorel
