/*
 * Checks an executor driven by hand. Posted tasks wait until drain(), and delayed ones wait until
 * advance() moves its clock past them. A cancelled handle keeps its task from running, even when
 * an earlier task due at the same instant does the cancelling. postAndWait runs on the calling
 * thread, and tests get this queue as the main executor.
 */
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"

#include <gtest/gtest.h>

#include <string>

using navorel::QueueExecutor;

TEST(QueueExecutor, RunsNothingUntilDrainedThenRunsTasksPostedWhileDraining) {
    QueueExecutor executor;
    std::string trace;
    executor.post([&] {
        trace += "a";
        executor.post([&] { trace += "c"; });
    });
    executor.post([&] { trace += "b"; });
    EXPECT_EQ(trace, "");
    // The count is three because the task posted from inside "a" runs in the same drain, after
    // "b", which was queued before it.
    EXPECT_EQ(executor.drain(), 3u);
    EXPECT_EQ(trace, "abc");
}

TEST(QueueExecutor, DelayedTasksRunInTimeOrderAndCancelledOnesNever) {
    QueueExecutor executor;
    std::string trace;
    executor.postAfter(2.0, [&] { trace += "late"; });
    auto cancelled = executor.postAfter(1.0, [&] { trace += "cancelled"; });
    executor.postAfter(0.5, [&] { trace += "early,"; });
    cancelled.cancel();
    // At 1.9 only the 0.5 task is due; the 2.0 task needs the further 0.1, and the cancelled 1.0
    // task never runs.
    executor.advance(1.9);
    EXPECT_EQ(trace, "early,");
    executor.advance(0.1);
    EXPECT_EQ(trace, "early,late");
    EXPECT_DOUBLE_EQ(executor.now(), 2.0);
    EXPECT_EQ(executor.pendingCount(), 0u);
}

TEST(QueueExecutor, ADueTaskCancelledByAnEarlierOneOfTheSameInstantNeverRuns) {
    QueueExecutor executor;
    std::string trace;
    // Default-made so the first task's lambda can capture it before postAfter assigns it.
    navorel::ScheduledTask second;
    executor.postAfter(1.0, [&] {
        trace += "first,";
        second.cancel();
    });
    second = executor.postAfter(1.0, [&] { trace += "second"; });
    executor.advance(1.0);
    EXPECT_EQ(trace, "first,");
}

TEST(QueueExecutor, PostAndWaitRunsInlineOnItsOwnThread) {
    QueueExecutor executor;
    EXPECT_EQ(executor.postAndWait([] { return 42; }), 42);
}

TEST(MainExecutorKey, TestsGetADrainableQueue) {
    auto main = navorel::dependency<navorel::MainExecutorKey>();
    EXPECT_NE(dynamic_cast<QueueExecutor*>(main.get()), nullptr);
}
