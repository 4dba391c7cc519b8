/*
 * Runs tasks on the Qt thread that owns the executor. post sends a task through the event loop.
 * postAfter keeps timed tasks in a list and arms a CLOCK_BOOTTIME timerfd, with an absolute time,
 * for the earliest one; a socket notifier calls runDueTasks when the timer fires. The list and the
 * order counter are guarded by a mutex. Each returned ScheduledTask shares an atomic flag with its
 * entry, and cancelling through it makes the entry be skipped or dropped.
 */
#include "Main/QtMainExecutor.h"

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
    // Negative delays clamp to zero. For example, 1.25 splits into 1 s and 250000000 ns.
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
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { runDueTasks(); });
    }
}

QtMainExecutor::~QtMainExecutor() {
    delete notifier_;
    if (timerFd_ >= 0) ::close(timerFd_);
}

void QtMainExecutor::post(Task task) {
    // A queued call always runs on a later turn of the executor thread's event loop, even when
    // posted from that same thread.
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

ScheduledTask QtMainExecutor::postAfter(double seconds, Task task) {
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    std::lock_guard lock(mutex_);
    // The order number breaks ties between tasks due at the same moment, so they run in the order
    // they were posted.
    timed_.push_back({ContinuousClock::now() + std::max(seconds, 0.0), nextOrder_++, std::move(task), cancelled});
    rearmLocked();
    return ScheduledTask(cancelled);
}

bool QtMainExecutor::isCurrent() const { return QThread::currentThread() == thread(); }

void QtMainExecutor::rearmLocked() {
    // Cancelled entries are dropped first, so a cancelled task cannot keep the timer armed for
    // itself.
    std::erase_if(timed_, [](const Timed& t) { return t.cancelled->load(); });
    itimerspec setting{};
    // When no task is left, the all-zero setting disarms the timer.
    if (!timed_.empty()) {
        auto next = std::ranges::min_element(timed_, {}, &Timed::due);
        setting.it_value = timespecOf(next->due);
    }
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void QtMainExecutor::runDueTasks() {
    std::uint64_t expirations = 0;
    // The read drains the expiration count so the descriptor stops being readable; the count
    // itself is not used.
    [[maybe_unused]] auto readBytes = ::read(timerFd_, &expirations, sizeof expirations);
    std::vector<Timed> due;
    {
        std::lock_guard lock(mutex_);
        const double now = ContinuousClock::now();
        // Tasks not yet due move to the front. Due tasks end up in the tail, which is then moved
        // out.
        auto split = std::stable_partition(timed_.begin(), timed_.end(), [now](const Timed& t) { return t.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(timed_.end()));
        timed_.erase(split, timed_.end());
        rearmLocked();
    }
    // The partition does not keep the due tasks in order, so they are sorted by due time and then
    // by posting order.
    std::ranges::sort(due, [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& t : due) {
        // Tasks run outside the lock, so they can call postAfter. A task cancelled after being
        // taken out but before its turn is still skipped.
        if (!t.cancelled->load()) t.task();
    }
}

} // namespace navorel
