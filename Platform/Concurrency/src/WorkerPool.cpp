#include "Concurrency/WorkerPool.h"

#include "Concurrency/ContinuousClock.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace navorel {

WorkerPool::WorkerPool(std::size_t maxThreads, double idleSeconds)
    : maxThreads_(std::max<std::size_t>(maxThreads, 1)), idleSeconds_(idleSeconds) {}

WorkerPool::~WorkerPool() {
    std::unordered_map<std::size_t, std::jthread> threads;
    std::vector<std::jthread> ended;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads = std::exchange(threads_, {});
        ended = std::exchange(ended_, {});
    }
    // All at once, then joined one by one as `threads` goes.
    for (auto& [key, thread] : threads) thread.request_stop();
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::vector<std::jthread> ended;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && threads_.size() < maxThreads_) startThread();
        ended = std::exchange(ended_, {});
    }
    wake_.notify_one();
}  // the ended threads are joined here, outside the lock

void WorkerPool::startThread() {
    const std::size_t key = nextThreadKey_++;
    auto& slot = threads_[key];
    try {
        slot = std::jthread([this, key](std::stop_token stop) { work(stop, key); });
    } catch (const std::system_error&) {
        // The system has no thread to spare: the job waits for a running
        // thread to come free, or with none, for the next job to try again.
        threads_.erase(key);
    }
}

void WorkerPool::work(std::stop_token stop, std::size_t key) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        // The condition variable waits on the monotonic clock; the idle time
        // is counted on the continuous one.
        const double endAt = ContinuousClock::now() + idleSeconds_;
        for (double left = idleSeconds_; jobs_.empty() && !stop.stop_requested() && left > 0;
             left = endAt - ContinuousClock::now()) {
            wake_.wait_for(lock, stop, std::chrono::duration<double>(left), [this] { return !jobs_.empty(); });
        }
        --idle_;
        if (jobs_.empty()) {
            // The destructor joins the threads itself once it has stopped them.
            if (!stopping_) ended_.push_back(std::move(threads_.extract(key).mapped()));
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes before the lock is taken again
        lock.lock();
    }
}

WorkerPool& WorkerPool::shared() {
    // An action blocks its thread for as long as it runs (up to two minutes),
    // so a short one must never queue behind long ones: every job gets a
    // thread of its own while fewer than this many run. Workflows run a few
    // actions at a time, far below it; the bound keeps a crowd of requests
    // from starting threads (each with its stack, its connection and what its
    // action holds) until the process runs out of them.
    static WorkerPool pool(64);
    return pool;
}

} // namespace navorel
