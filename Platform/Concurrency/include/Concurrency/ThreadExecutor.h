#pragma once

#include "Concurrency/Executor.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace navorel {

// A serial executor on a thread of its own, timed by the continuous clock.
// Serves as the main executor in processes without a Qt event loop.
class ThreadExecutor final : public Executor {
public:
    ThreadExecutor();
    ~ThreadExecutor() override;

    void post(Task task) override;
    ScheduledTask postAfter(double seconds, Task task) override;
    bool isCurrent() const override;

private:
    struct Timed {
        double due;
        std::uint64_t order;
        Task task;
        std::shared_ptr<std::atomic_bool> cancelled;
    };
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<Timed> queue_;
    std::uint64_t nextOrder_ = 0;
    std::jthread thread_;
};

} // namespace navorel
