#include "Concurrency/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>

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
