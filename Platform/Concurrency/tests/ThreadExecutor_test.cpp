/*
 * Checks an executor with its own thread. postAndWait runs work there and returns its result, and
 * delayed tasks run by due time rather than by posting order, with a cancelled one skipped.
 */
#include "Concurrency/ThreadExecutor.h"

#include <gtest/gtest.h>

#include <chrono>

using navorel::ThreadExecutor;

TEST(ThreadExecutor, PostAndWaitRunsOnTheExecutorThread) {
    ThreadExecutor executor;
    EXPECT_FALSE(executor.isCurrent());
    EXPECT_TRUE(executor.postAndWait([&] { return executor.isCurrent(); }));
}

TEST(ThreadExecutor, EarlierDelayedTaskOvertakesLaterOneAndCancelWorks) {
    ThreadExecutor executor;
    std::promise<std::string> done;
    std::string trace;
    // The last task due sets the promise, so the future is ready only after all three times have
    // passed.
    executor.postAfter(0.2, [&] { trace += "b"; done.set_value(trace); });
    auto cancelled = executor.postAfter(0.05, [&] { trace += "x"; });
    cancelled.cancel();
    executor.postAfter(0.02, [&] { trace += "a"; });
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), "ab");
}
