#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace navorel {

// A fixed pool of threads for blocking work: actions and script runs.
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = std::max(4u, std::thread::hardware_concurrency()));
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    template <class F>
    auto submit(F&& work) -> std::future<std::invoke_result_t<F&>> {
        using R = std::invoke_result_t<F&>;
        auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
        auto result = job->get_future();
        enqueue([job] { (*job)(); });
        return result;
    }

    // The process-wide pool, created on first use.
    static WorkerPool& shared();

private:
    void enqueue(std::function<void()> job);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::jthread> threads_;
};

} // namespace navorel
