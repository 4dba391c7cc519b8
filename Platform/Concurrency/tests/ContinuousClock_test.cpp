/*
 * Checks that ContinuousClock::sleep returns at once for zero, negative and NaN, lasts at least a
 * fractional length, and ends early on a stop request.
 */
#include "Concurrency/ContinuousClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using navorel::ContinuousClock;

TEST(ContinuousClock, NonPositiveAndNaNWaitsReturnAtOnce) {
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        const double start = ContinuousClock::now();
        ContinuousClock::sleep(seconds);
        EXPECT_LT(ContinuousClock::now() - start, 0.01) << seconds;
    }
}

TEST(ContinuousClock, FractionalWaitLastsItsFullLength) {
    const double start = ContinuousClock::now();
    // 0.15 exercises the split into whole and fractional seconds for the absolute kernel wait.
    ContinuousClock::sleep(0.15);
    const double elapsed = ContinuousClock::now() - start;
    EXPECT_GE(elapsed, 0.15);
    EXPECT_LT(elapsed, 1.0);
}

TEST(ContinuousClock, StopRequestEndsTheWaitEarly) {
    std::stop_source source;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.request_stop();
    });
    const double start = ContinuousClock::now();
    // Passing a token sends sleep down the condition-variable path; the stopper fires after 50 ms.
    ContinuousClock::sleep(5.0, source.get_token());
    EXPECT_LT(ContinuousClock::now() - start, 2.0);
}
