#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace navorel {

namespace detail {
template <class R>
struct CommandDone {
    using type = std::function<void(R)>;
};
template <>
struct CommandDone<void> {
    using type = std::function<void()>;
};
} // namespace detail

// The update library's serial command queue on the main executor. A command
// is an operation that finishes by calling its `done` callback, possibly much
// later; the next command starts only after that. Single-flight commands run
// under a key, and callers that arrive while one runs join it.
class CommandCoordinator {
public:
    template <class R>
    using Done = typename detail::CommandDone<R>::type;
    // The operation sees the caller's cancellation through the stop token; it
    // still runs in its turn and still answers.
    template <class R>
    using Operation = std::function<void(std::stop_token, Done<R>)>;

    explicit CommandCoordinator(std::shared_ptr<Executor> mainExecutor = dependency<MainExecutorKey>())
        : state_(std::make_shared<State>()) {
        state_->executor = std::move(mainExecutor);
    }

    // Runs `operation` after every command queued before it has finished,
    // then hands its result to `completion` on the main executor.
    template <class R>
    void enqueue(Operation<R> operation, Done<R> completion, std::stop_token cancellation = {}) {
        onMain(state_, [state = state_, operation = std::move(operation), completion = std::move(completion),
                        cancellation = std::move(cancellation)]() mutable {
            queue<R>(state, std::move(operation), std::move(completion), std::move(cancellation));
        });
    }

    // Runs `operation` through the queue unless a flight under `key` is
    // running already, in which case this call only waits for that flight
    // and its own operation is dropped. `completion` runs on the main
    // executor once the flight has ended.
    void singleFlight(std::string key, std::function<void(std::function<void()>)> operation,
                      std::function<void()> completion);

private:
    // Completion marker of one queued command.
    struct Marker {
        bool done = false;
        std::vector<std::function<void()>> waiters;
        void whenDone(std::function<void()> waiter) {
            if (!waiter) return;
            if (done) waiter();
            else waiters.push_back(std::move(waiter));
        }
        void complete() {
            done = true;
            auto pending = std::move(waiters);
            waiters.clear();
            for (auto& waiter : pending) waiter();
        }
    };

    struct SingleFlight {
        std::uint64_t id;
        std::shared_ptr<Marker> finished;
    };

    // Lives as long as anything queued needs it, so destroying the
    // coordinator cancels nothing.
    struct State {
        std::shared_ptr<Executor> executor;
        std::shared_ptr<Marker> tail;
        std::map<std::string, SingleFlight> singleFlights;
        std::uint64_t nextFlightID = 0;
    };

    static void onMain(const std::shared_ptr<State>& state, std::function<void()> work) {
        if (state->executor->isCurrent()) work();
        else state->executor->post(std::move(work));
    }

    template <class R>
    static void queue(const std::shared_ptr<State>& state, Operation<R> operation, Done<R> completion,
                      std::stop_token cancellation) {
        auto previous = state->tail;
        auto marker = std::make_shared<Marker>();
        state->tail = marker;
        auto run = [state, marker, operation = std::move(operation), completion = std::move(completion),
                    cancellation = std::move(cancellation)]() mutable {
            auto answered = std::make_shared<std::atomic_bool>(false);
            auto finish = [state, marker, completion, answered](auto&&... result) {
                if (answered->exchange(true)) return;
                state->executor->post([marker, completion, result...]() mutable {
                    marker->complete();
                    if (completion) completion(std::move(result)...);
                });
            };
            if constexpr (std::is_void_v<R>) operation(cancellation, [finish]() mutable { finish(); });
            else operation(cancellation, [finish](R result) mutable { finish(std::move(result)); });
        };
        auto start = [state, run = std::move(run)]() mutable { state->executor->post(std::move(run)); };
        if (previous) previous->whenDone(std::move(start));
        else start();
    }

    std::shared_ptr<State> state_;
};

} // namespace navorel
