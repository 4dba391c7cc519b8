#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace navorel {

// Threads for blocking work: actions and script runs. A job that finds every
// thread busy gets a new one, up to `maxThreads`; past that it waits for the
// first thread to come free. A thread that has had no work for
// `idleSeconds` ends, so a burst of jobs does not keep its threads (and
// their stacks) for the life of the process.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t maxThreads, double idleSeconds = 30);
    // Jobs still queued are run by the threads before they end; the
    // destructor waits for them.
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

    // The process-wide pool, created on first use; actions run on it.
    static WorkerPool& shared();

private:
    void enqueue(std::function<void()> job);
    // Starts a thread; called with `mutex_` held.
    void startThread();
    // A thread's life: jobs until it has been idle too long or is stopped.
    void work(std::stop_token stop, std::size_t key);

    const std::size_t maxThreads_;
    const double idleSeconds_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> jobs_;
    // Threads waiting for a job.
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::unordered_map<std::size_t, std::jthread> threads_;
    std::size_t nextThreadKey_ = 0;
    // Threads that ended for want of work, joined by the next submitter.
    std::vector<std::jthread> ended_;
};

} // namespace navorel
