/*
 * Checks a queue that hands out one turn at a time, first come, first served. take(seconds) waits
 * up to that long and answers an empty value when the time runs out. A turn is held until its
 * object is reset, and waiting() counts those still in line.
 */
#include "Concurrency/TurnQueue.h"
#include "Concurrency/ContinuousClock.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using navorel::ContinuousClock;
using navorel::TurnQueue;
using navorel::testing::eventually;

TEST(TurnQueue, GivesTurnsOneAtATimeInTheOrderTheyWereAskedFor) {
    TurnQueue turns;
    // Held by the test so every waiter queues behind it.
    auto first = turns.take(1);
    ASSERT_TRUE(first);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> holding{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&, i] {
            auto turn = turns.take(60);
            if (!turn) return;
            // More than one thread holding a turn at once means two turns overlapped.
            if (++holding > 1) overlapped = true;
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            ContinuousClock::sleep(0.01);
            --holding;
        });
        // Each in line before the next asks.
        ASSERT_TRUE(eventually([&] { return turns.waiting() == std::size_t(i + 1); }));
    }
    first.reset();
    // Clearing joins each jthread, so all four have finished before order is read.
    waiters.clear();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(overlapped);
}

TEST(TurnQueue, AWaitThatRunsOutGivesUpItsPlace) {
    TurnQueue turns;
    auto held = turns.take(0);
    ASSERT_TRUE(held) << "a free turn comes at once";
    EXPECT_FALSE(turns.take(0)) << "a held one does not come within no time";

    const double started = ContinuousClock::now();
    std::optional<bool> impatientGotIt;
    // The 0.3 s wait runs out while held is still taken, so this thread gives up.
    std::jthread impatient([&] { impatientGotIt = turns.take(0.3).has_value(); });
    ASSERT_TRUE(eventually([&] { return turns.waiting() == 1; }));
    std::atomic<bool> patientGotIt{false};
    std::jthread patient([&] { patientGotIt = turns.take(60).has_value(); });
    impatient.join();
    EXPECT_EQ(impatientGotIt, false);
    EXPECT_GE(ContinuousClock::now() - started, 0.3);
    // Only the patient thread is left in line, because the impatient one's place was removed, not
    // left behind to block it.
    EXPECT_EQ(turns.waiting(), 1u);

    // The one behind the abandoned place is next.
    held.reset();
    // The patient thread gets its turn only after held is released above.
    patient.join();
    EXPECT_TRUE(patientGotIt);
    EXPECT_EQ(turns.waiting(), 0u);
}
