/*
 * Measures and waits on CLOCK_BOOTTIME, which keeps counting through suspend. Without a stop
 * token, sleep makes one absolute kernel wait; with one, it loops on a condition variable until
 * the deadline on this clock passes or a stop is requested.
 */
#include "Concurrency/ContinuousClock.h"

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace navorel {

double ContinuousClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void ContinuousClock::sleep(double seconds, std::stop_token stop) {
    // Written as a negated comparison so NaN, which compares false, also returns at once.
    if (!(seconds > 0)) return;
    const double deadline = now() + seconds;
    if (!stop.stop_possible()) {
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        double whole = 0;
        const double frac = std::modf(seconds, &whole);
        ts.tv_sec += static_cast<time_t>(whole);
        // Example: tv_nsec 900000000 plus 0.15 s gives 1050000000, which the next line carries
        // into one more second and 50000000.
        ts.tv_nsec += static_cast<long>(frac * 1e9);
        if (ts.tv_nsec >= 1'000'000'000) { ts.tv_sec += 1; ts.tv_nsec -= 1'000'000'000; }
        // The absolute deadline means a signal-interrupted wait resumes toward the same instant
        // instead of restarting the delay.
        while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
        return;
    }
    // The condition variable waits on the monotonic clock; re-check against
    // the continuous clock so a suspend in between still counts.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    for (double left = seconds; left > 0 && !stop.stop_requested(); left = deadline - now()) {
        // The predicate is always false, so each wait ends only on timeout or a stop request.
        wake.wait_for(lock, stop, std::chrono::duration<double>(left), [] { return false; });
    }
}

} // namespace navorel
