#pragma once

#include "Concurrency/Executor.h"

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
    struct Timed {
        double due;
        std::uint64_t order;
        Task task;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    mutable std::mutex mutex_;
    std::deque<Task> ready_;
    std::vector<Timed> timed_;
    double now_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::thread::id owner_;
};

} // namespace navorel
