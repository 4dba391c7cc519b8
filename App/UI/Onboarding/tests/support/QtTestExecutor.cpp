/*
 * Runs tasks on the Qt application's event loop by queueing them to the application object, and
 * delays tasks with single-shot timers started on that thread.
 */
#include "support/QtTestExecutor.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace navorel {

void QtTestExecutor::post(Task task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

ScheduledTask QtTestExecutor::postAfter(double seconds, Task task) {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    // The timer is started from a queued task so it belongs to the application's thread; the
    // shared flag lets ScheduledTask cancel the task before it fires. Seconds are truncated to
    // milliseconds, so 0.0015 gives 1.
    post([seconds, cancelled, task = std::move(task)] {
        QTimer::singleShot(static_cast<int>(seconds * 1000), QCoreApplication::instance(), [cancelled, task] {
            if (!cancelled->load()) task();
        });
    });
    return ScheduledTask(cancelled);
}

bool QtTestExecutor::isCurrent() const {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace navorel
