/*
 * Checks that QtMainExecutor runs work on the thread of one shared QCoreApplication's event loop.
 * Delayed tasks fire in order of delay, and a cancelled task never runs. Posts from another thread
 * land on the loop, and postAndWait hands a worker the value computed there. Each test arms a
 * five-second exit(1), so a hang fails the exec() check instead of blocking the run.
 */
#include "QtMainExecutor/QtMainExecutor.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <future>
#include <thread>

using namespace navorel;

namespace {

// Built on the first call and kept until the process ends, since a process has only one
// QCoreApplication. argc and argv are static because QCoreApplication keeps references to them.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "QtMainExecutor_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace

TEST(QtMainExecutor, RunsPostedAndDelayedTasksInOrderInTheEventLoop) {
    application();
    QtMainExecutor executor;
    std::string trace;
    std::thread::id loopThread;
    executor.postAfter(0.06, [&] {
        trace += "late";
        QCoreApplication::quit();
    });
    // It is cancelled before exec() starts, so its 0.03 s task must never reach the trace.
    auto cancelled = executor.postAfter(0.03, [&] { trace += "cancelled,"; });
    executor.postAfter(0.02, [&] { trace += "early,"; });
    executor.postAfter(0.0, [&] { trace += "now,"; });
    bool posted = false;
    std::thread([&] { executor.post([&] { posted = true; loopThread = std::this_thread::get_id(); }); }).join();
    cancelled.cancel();
    EXPECT_TRUE(executor.isCurrent());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return executor.isCurrent(); }).get());

    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // The loop ends with 0 only through the "late" task's quit(); the timer's exit(1) means the
    // loop hung.
    ASSERT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(trace, "now,early,late");
    EXPECT_TRUE(posted);
    EXPECT_EQ(loopThread, std::this_thread::get_id());
}

TEST(QtMainExecutor, PostAndWaitFromAWorkerRunsOnTheLoop) {
    application();
    QtMainExecutor executor;
    int answer = 0;
    std::thread worker([&] {
        answer = executor.postAndWait([&] { return executor.isCurrent() ? 42 : -1; });
        executor.post([] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    ASSERT_EQ(QCoreApplication::exec(), 0);
    worker.join();
    EXPECT_EQ(answer, 42);
}
