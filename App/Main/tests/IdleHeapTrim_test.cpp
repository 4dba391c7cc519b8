/*
 * Checks that IdleHeapTrim calls its trim callback once, at least a quiet spell after the last
 * activity ends, and not again until a new activity has run. TrimRecord stamps the time of each
 * call under a mutex, since the callback may run on another thread than the test. Each test sleeps
 * several spells to show that no extra trim happens.
 */
#include "Main/IdleHeapTrim.h"

#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Each test sleeps four spells to give an unwanted trim plenty of time to show.
constexpr auto spell = 50ms;

// Records when each trim happened.
struct TrimRecord {
    std::mutex mutex;
    std::vector<Clock::time_point> times;

    // The callback captures this, so the record must outlive the trimmer; each test declares the
    // record first, so it is destroyed last.
    IdleHeapTrim::Trim recorder() {
        return [this] {
            std::lock_guard lock(mutex);
            times.push_back(Clock::now());
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return times.size();
    }
    Clock::time_point last() {
        std::lock_guard lock(mutex);
        // back() needs at least one trim, so callers read last() only after count() has reached
        // the expected number.
        return times.back();
    }
};

} // namespace

TEST(IdleHeapTrim, TrimsOnceAQuietSpellAfterAnActionAndNotAgainUntilTheNext) {
    TrimRecord record;
    IdleHeapTrim trim(spell, record.recorder());
    // Before any action there is nothing to give back.
    std::this_thread::sleep_for(4 * spell);
    EXPECT_EQ(record.count(), 0u);

    for (std::size_t round = 1; round <= 2; ++round) {
        // Read before the action ends: the quiet spell counts from its end,
        // and a busy machine may hold this thread a while after it.
        Clock::time_point ended;
        {
            IdleHeapTrim::Activity action(trim);
            ended = Clock::now();
        }
        ASSERT_TRUE(eventually([&] { return record.count() == round; }));
        EXPECT_GE(record.last() - ended, spell);
        std::this_thread::sleep_for(4 * spell);
        EXPECT_EQ(record.count(), round) << "trimmed again with no action in between";
    }
}

TEST(IdleHeapTrim, WaitsWhileAnyActionRunsAndTrimsOnceAfterTheLast) {
    TrimRecord record;
    IdleHeapTrim trim(spell, record.recorder());
    std::optional<IdleHeapTrim::Activity> longAction(std::in_place, trim);
    // Each short action starts and ends inside the loop body while the long one is still held, so
    // the running count never falls to zero and no trim may start.
    for (int i = 0; i < 3; ++i) IdleHeapTrim::Activity shortAction(trim);
    std::this_thread::sleep_for(4 * spell);
    EXPECT_EQ(record.count(), 0u) << "trimmed while an action ran";

    // Read before the long action ends, for the same reason as in the first test.
    const auto ended = Clock::now();
    longAction.reset();
    ASSERT_TRUE(eventually([&] { return record.count() == 1; }));
    EXPECT_GE(record.last() - ended, spell);
}
