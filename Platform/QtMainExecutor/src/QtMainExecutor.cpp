/*
 * Runs immediate tasks by queueing them onto this object's thread through Qt. Delayed tasks go
 * through a CLOCK_BOOTTIME timerfd watched by a QSocketNotifier in the event loop. postAfter adds
 * a task to TimedTasks under the mutex and rearms the timer for the earliest due time. When the fd
 * turns readable, runDueTasks drains it, takes the due tasks, rearms for the next, and runs them
 * after releasing the lock.
 */
#include "QtMainExecutor/QtMainExecutor.h"

#include "Concurrency/ContinuousClock.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace navorel {

namespace {

timespec timespecOf(double seconds) {
    double whole = 0;
    // Negative times count as zero. For example, 1.25 gives 1 second and 250000000 nanoseconds.
    const double fraction = std::modf(std::max(seconds, 0.0), &whole);
    timespec out{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
    // An all-zero time would disarm the timer instead of firing it.
    if (out.tv_sec == 0 && out.tv_nsec == 0) out.tv_nsec = 1;
    return out;
}

} // namespace

QtMainExecutor::QtMainExecutor() {
    timerFd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ >= 0) {
        // The notifier is parented to this object and is deleted explicitly in the destructor,
        // before the fd it watches is closed.
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { runDueTasks(); });
    }
}

QtMainExecutor::~QtMainExecutor() {
    delete notifier_;
    if (timerFd_ >= 0) ::close(timerFd_);
}

void QtMainExecutor::post(Task task) {
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

ScheduledTask QtMainExecutor::postAfter(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    auto scheduled = timed_.add(ContinuousClock::now() + std::max(seconds, 0.0), std::move(task));
    rearmLocked();
    return scheduled;
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == thread(); }

void QtMainExecutor::rearmLocked() {
    itimerspec setting{};
    // With nothing waiting, the all-zero setting disarms the timer. Otherwise, because of
    // TFD_TIMER_ABSTIME, the next due time is read as an absolute CLOCK_BOOTTIME time rather than
    // a delay.
    if (const auto next = timed_.nextDue()) setting.it_value = timespecOf(*next);
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void QtMainExecutor::runDueTasks() {
    std::uint64_t expirations = 0;
    // Reading the expiration count clears the fd's readable state so the notifier stops firing.
    // Because of TFD_NONBLOCK, a read on a spurious wake fails instead of blocking.
    [[maybe_unused]] auto readBytes = ::read(timerFd_, &expirations, sizeof expirations);
    std::vector<Task> due;
    {
        std::lock_guard lock(mutex_);
        due = timed_.takeDue(ContinuousClock::now());
        rearmLocked();
    }
    // Tasks run after the lock is released, so a task that calls postAfter can take mutex_ again.
    for (auto& task : due) task();
}

} // namespace navorel
