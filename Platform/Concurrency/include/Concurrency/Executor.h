#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace navorel {

// A handle to a delayed task; cancelling it before it runs keeps it from running.
class ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::shared_ptr<std::atomic_bool> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() const { if (cancelled_) cancelled_->store(true); }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }
    bool isValid() const { return cancelled_ != nullptr; }

private:
    std::shared_ptr<std::atomic_bool> cancelled_;
};

// A serial executor. The application's main executor is one of these: state
// that belongs to the main actor is only touched from tasks posted here.
class Executor {
public:
    using Task = std::function<void()>;
    virtual ~Executor() = default;

    virtual void post(Task task) = 0;
    // Runs `task` after `seconds` on the executor's continuous clock.
    virtual ScheduledTask postAfter(double seconds, Task task) = 0;
    // True on the thread that runs this executor's tasks.
    virtual bool isCurrent() const = 0;

    // Runs `body` on the executor and waits for its result; inline when the
    // caller already runs there, so it cannot deadlock on itself.
    template <class F>
    auto postAndWait(F&& body) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return body();
        auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(body));
        auto result = job->get_future();
        post([job] { (*job)(); });
        return result.get();
    }
};

} // namespace navorel
