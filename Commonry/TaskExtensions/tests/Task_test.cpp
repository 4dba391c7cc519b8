/*
 * Checks `Task::wait` against the continuous clock, `Task::delayed` against a hand-advanced
 * `QueueExecutor` timer installed through a dependency override, and `executeOnMainThread` against
 * a queue-backed main executor. Under the fixture, delayed operations wait until a test calls
 * `advance`, so timing is exact. The live test instead installs the process-wide `ThreadExecutor`
 * and measures real elapsed time.
 */
#include "TaskExtensions/MainThread.h"
#include "TaskExtensions/Task.h"

#include "Concurrency/ContinuousClock.h"
#include "Concurrency/QueueExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <thread>

using namespace navorel;
using namespace std::chrono_literals;

TEST(TaskWait, NothingToWaitForReturnsAtOnce) {
    // Zero, negative and NaN durations all count as nothing to wait for; the 50 ms bound only
    // leaves room for scheduling noise.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        const double start = ContinuousClock::now();
        Task::wait(seconds);
        EXPECT_LT(ContinuousClock::now() - start, 0.05) << seconds;
    }
    // A stop requested before the call ends even a 5-second wait at once.
    std::stop_source alreadyStopped;
    alreadyStopped.request_stop();
    const double start = ContinuousClock::now();
    Task::wait(5.0, alreadyStopped.get_token());
    EXPECT_LT(ContinuousClock::now() - start, 0.05);
}

TEST(TaskWait, FractionalSecondsCountInFullUntilAStopRequestCutsThemShort) {
    double start = ContinuousClock::now();
    Task::wait(0.05);
    EXPECT_GE(ContinuousClock::now() - start, 0.05);

    std::stop_source source;
    // Timed from before the stopper starts: however late it runs, the stop
    // comes at least 50 ms after this.
    start = ContinuousClock::now();
    std::jthread stopper([&] {
        std::this_thread::sleep_for(50ms);
        source.request_stop();
    });
    Task::wait(5.0, source.get_token());
    const double waited = ContinuousClock::now() - start;
    // The lower bound sits 10 ms under the 50 ms sleep as a margin; the upper bound only shows
    // that the 5-second wait was cut short.
    EXPECT_GE(waited, 0.04);
    EXPECT_LT(waited, 2.0);
}

class DelayedTaskTest : public ::testing::Test {
protected:
    std::shared_ptr<QueueExecutor> timer = std::make_shared<QueueExecutor>();
    // While this override lives, `Task::delayed` schedules on `timer`, so each test's delays pass
    // only through `advance`.
    DependencyOverride<DelayedTaskTimerKey> timerOverride{timer};
    // Atomic because operations may run off the test thread.
    std::atomic<int> runs{0};
};

TEST_F(DelayedTaskTest, RunsItsOperationOnceAfterTheDelay) {
    auto task = Task::delayed(0.5, [this] { return ++runs * 10; });
    // A quarter second into the 0.5-second delay nothing has run; the second advance reaches 0.5
    // and the operation returns 1 * 10 = 10.
    timer->advance(0.25);
    EXPECT_EQ(runs, 0);
    timer->advance(0.25);
    EXPECT_EQ(task.value(), 10);
    // Advancing well past the deadline shows the operation is not repeated.
    timer->advance(1.0);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayedTaskTest, CancelledDuringTheDelayNeverRuns) {
    auto task = Task::delayed(3.0, [this] { ++runs; });
    timer->advance(1.0);
    task.cancel();
    EXPECT_TRUE(task.isCancelled());
    // A task cancelled before its operation starts yields `CancellationError` instead of a value.
    EXPECT_EQ(task.value(), std::unexpected(CancellationError{}));
    timer->advance(5.0);
    EXPECT_EQ(runs, 0);
}

TEST_F(DelayedTaskTest, NoDelayRunsAtOnceAndCancellationReachesARunningOperation) {
    for (double seconds : {0.0, -2.0}) {
        auto task = Task::delayed(seconds, [this] { return ++runs; });
        EXPECT_TRUE(task.value().has_value()) << seconds;
    }
    EXPECT_EQ(runs, 2);

    std::promise<void> started;
    // An operation taking a `stop_token` receives the task's cancellation: it spins until
    // `cancel()` requests a stop, then still returns a value, which `value()` reports.
    auto task = Task::delayed(0, [&](std::stop_token stop) {
        started.set_value();
        while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
        return std::string("saw the request");
    });
    // Waiting for `started` makes `cancel()` land while the operation runs rather than during the
    // delay.
    started.get_future().wait();
    task.cancel();
    EXPECT_EQ(task.value(), "saw the request");
}

TEST_F(DelayedTaskTest, DroppingTheHandleDoesNotCancel) {
    std::promise<void> ran;
    // The handle is discarded at once; the operation still runs when the delay passes.
    Task::delayed(0.5, [&] { ran.set_value(); });
    timer->advance(0.5);
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(DelayedTaskLive, WaitsOnTheContinuousClock) {
    // Installs the process-wide live timer, so the 0.05-second delay is measured in real clock
    // time.
    DependencyOverride<DelayedTaskTimerKey> live(DelayedTaskTimerKey::liveValue());
    const double start = ContinuousClock::now();
    auto task = Task::delayed(0.05, [] { return ContinuousClock::now(); });
    ASSERT_TRUE(task.value());
    EXPECT_GE(*task.value() - start, 0.05);
}

TEST(ExecuteOnMainThread, RunsInlineOnTheMainThreadAndHopsFromOthers) {
    auto main = std::make_shared<QueueExecutor>();
    DependencyOverride<MainExecutorKey> mainOverride(main);
    const auto mainThread = std::this_thread::get_id();

    // Called on the main thread, the operation runs inline and nothing is queued on the main
    // executor.
    EXPECT_EQ(executeOnMainThread([] { return std::this_thread::get_id(); }), mainThread);
    EXPECT_EQ(main->pendingCount(), 0u);

    auto background = std::async(std::launch::async, [] {
        return executeOnMainThread([] { return std::this_thread::get_id(); });
    });
    while (background.wait_for(1ms) != std::future_status::ready) main->drain();
    EXPECT_EQ(background.get(), mainThread);
}
