#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/TimedTasks.h"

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
    void runDueTasks();
    void rearmLocked();

    std::mutex mutex_;
    TimedTasks timed_;
    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace navorel
