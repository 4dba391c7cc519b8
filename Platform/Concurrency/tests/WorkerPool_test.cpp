#include "Concurrency/WorkerPool.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <vector>

TEST(WorkerPool, RunsJobsConcurrentlyAndAnswersTheirResults) {
    navorel::WorkerPool pool(4);
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::vector<std::future<int>> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(pool.submit([&, i] {
            int now = ++inside;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --inside;
            return i * i;
        }));
    }
    int sum = 0;
    for (auto& r : results) sum += r.get();
    EXPECT_EQ(sum, 140);
    EXPECT_GT(peak.load(), 1);
}

namespace {

// Holds the jobs that enter it until the test opens it.
class JobGate {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        ++holding_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Whether `count` jobs have entered before a generous limit.
    bool waitUntilEntered(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return holding_ >= count; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool open_ = false;
};

// Opens the gate when the test ends, however it ends, before the pool waits
// for its jobs.
struct GateOpener {
    JobGate& gate;
    ~GateOpener() { gate.open(); }
};

std::size_t threadsOfThisProcess() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator()));
}

} // namespace

TEST(WorkerPool, AJobThatFindsEveryThreadBusyGetsANewOneUpToTheBound) {
    JobGate gate;
    navorel::WorkerPool pool(4);
    const GateOpener opener{gate};
    std::vector<std::future<void>> held;
    for (int i = 1; i <= 4; ++i) {
        held.push_back(pool.submit([&] { gate.hold(); }));
        ASSERT_TRUE(gate.waitUntilEntered(i)) << "job " << i << " waited behind the busy ones";
    }
    // Only time passing shows that a job waits; a slow machine makes the
    // check weaker, never wrong.
    auto beyond = pool.submit([] { return 5; });
    EXPECT_EQ(beyond.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "more threads than the bound";
    gate.open();
    ASSERT_EQ(beyond.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(beyond.get(), 5);
}

TEST(WorkerPool, IdleThreadsEndAndLaterJobsStillRun) {
    const std::size_t before = threadsOfThisProcess();
    JobGate gate;
    navorel::WorkerPool pool(3, 0.05);
    const GateOpener opener{gate};
    for (int i = 1; i <= 3; ++i) {
        pool.submit([&] { gate.hold(); });
        ASSERT_TRUE(gate.waitUntilEntered(i));
    }
    EXPECT_GE(threadsOfThisProcess(), before + 3);
    gate.open();
    EXPECT_TRUE(navorel::testing::eventually([&] { return threadsOfThisProcess() <= before; }))
        << threadsOfThisProcess() - before << " threads stayed";

    // Threads start again as jobs come, as many at once as before.
    JobGate again;
    const GateOpener reopener{again};
    for (int i = 1; i <= 3; ++i) {
        pool.submit([&] { again.hold(); });
        ASSERT_TRUE(again.waitUntilEntered(i)) << "job " << i << " found no thread";
    }
}
