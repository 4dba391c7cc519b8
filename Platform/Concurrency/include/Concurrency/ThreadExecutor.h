#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/TimedTasks.h"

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
    void run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    TimedTasks queue_;
    std::jthread thread_;
};

} // namespace navorel
