#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/WorkerPool.h"
#include "Dependencies/DependencyValues.h"

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace navorel {

// How a delayed task ends when it is cancelled before its operation starts.
struct CancellationError {
    friend bool operator==(CancellationError, CancellationError) = default;
};

// The clock that times delayed tasks: a thread of its own in the application,
// a drainable queue with virtual time in tests (advance it to let delays pass).
struct DelayedTaskTimerKey {
    using Value = std::shared_ptr<Executor>;
    static Value liveValue();
    static Value testValue();
};

namespace detail {

template <class T>
class DelayedTaskState {
public:
    using Result = std::expected<T, CancellationError>;

    // Answers false when the task was cancelled during its delay.
    bool start() {
        std::lock_guard lock(mutex_);
        if (result_ || started_) return false;
        started_ = true;
        return true;
    }

    void finish(Result result) {
        {
            std::lock_guard lock(mutex_);
            if (!result_) result_.emplace(std::move(result));
        }
        done_.notify_all();
    }

    void cancel() {
        stop_.request_stop();
        timer_.cancel();
        {
            std::lock_guard lock(mutex_);
            if (started_ || result_) return;
            result_.emplace(std::unexpected(CancellationError{}));
        }
        done_.notify_all();
    }

    const Result& wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return result_.has_value(); });
        return *result_;
    }

    void setTimer(ScheduledTask timer) { timer_ = std::move(timer); }
    std::stop_token stopToken() const { return stop_.get_token(); }
    bool isCancelled() const { return stop_.stop_requested(); }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool started_ = false;
    std::optional<Result> result_;
    std::stop_source stop_;
    ScheduledTask timer_;
};

template <class F>
struct DelayedOperationResult {
    using type = std::invoke_result_t<F&>;
};
template <class F>
    requires std::is_invocable_v<F&, std::stop_token>
struct DelayedOperationResult<F> {
    using type = std::invoke_result_t<F&, std::stop_token>;
};

} // namespace detail

// The handle of a delayed task. Dropping it does not cancel the task.
template <class T>
class DelayedTask {
public:
    explicit DelayedTask(std::shared_ptr<detail::DelayedTaskState<T>> state) : state_(std::move(state)) {}

    // Before the delay is over the operation never runs and the task ends
    // with CancellationError; afterwards the operation sees the request
    // through its stop token, if it takes one.
    void cancel() const { state_->cancel(); }
    bool isCancelled() const { return state_->isCancelled(); }

    // Blocks until the task has ended.
    const std::expected<T, CancellationError>& value() const { return state_->wait(); }

private:
    std::shared_ptr<detail::DelayedTaskState<T>> state_;
};

namespace Task {

// Blocks the calling thread for `seconds` on the continuous clock, fractions
// counted in full. Zero, negative and NaN return at once; a stop request ends
// the wait early and normally.
void wait(double seconds, std::stop_token stop = {});

// Starts a task that waits `seconds` on the continuous clock without holding
// a thread, then runs `operation` on the worker pool. `operation` takes no
// arguments or a std::stop_token that reports cancellation. A delay of zero
// or less runs it at once.
template <class F>
auto delayed(double seconds, F operation) -> DelayedTask<typename detail::DelayedOperationResult<F>::type> {
    using T = typename detail::DelayedOperationResult<F>::type;
    auto state = std::make_shared<detail::DelayedTaskState<T>>();
    auto shared = std::make_shared<F>(std::move(operation));
    auto begin = [state, shared] {
        if (!state->start()) return;
        WorkerPool::shared().submit([state, shared] {
            auto invoke = [&]() -> T {
                if constexpr (std::is_invocable_v<F&, std::stop_token>) return (*shared)(state->stopToken());
                else return (*shared)();
            };
            if constexpr (std::is_void_v<T>) {
                invoke();
                state->finish({});
            } else {
                state->finish(invoke());
            }
        });
    };
    if (seconds > 0) {
        state->setTimer(dependency<DelayedTaskTimerKey>()->postAfter(seconds, std::move(begin)));
    } else {
        begin();
    }
    return DelayedTask<T>(std::move(state));
}

} // namespace Task

} // namespace navorel
