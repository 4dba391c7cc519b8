#pragma once

#include "Concurrency/Executor.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;

namespace navorel {

// The main executor of the application: tasks run in the Qt event loop of the
// main thread. Delayed tasks are timed by a CLOCK_BOOTTIME timer, so a delay
// that spans a suspend ends when the continuous clock says it does.
class QtMainExecutor final : public QObject, public Executor {
public:
    // Made on the thread that runs the Qt event loop.
    QtMainExecutor();
    ~QtMainExecutor() override;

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
    void runDueTasks();
    void rearmLocked();

    std::mutex mutex_;
    std::vector<Timed> timed_;
    std::uint64_t nextOrder_ = 0;
    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace navorel
