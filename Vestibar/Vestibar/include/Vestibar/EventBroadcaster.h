#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Vestibar/EventStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace navorel {

// Fans each element out to every listener's own buffered stream. Used on the
// main executor only.
template <class T>
class EventBroadcaster {
public:
    static constexpr std::size_t bufferLimit = 32;

    explicit EventBroadcaster(std::shared_ptr<Executor> mainExecutor = dependency<MainExecutorKey>())
        : executor_(std::move(mainExecutor)), continuations_(std::make_shared<Table>()) {}

    // A new listener's stream. It receives every element broadcast from now
    // on, keeping the newest 32 that it has not taken yet.
    EventStream<T> stream() {
        const std::uint64_t id = nextID_++;
        auto [stream, continuation] = EventStream<T>::make(bufferLimit);
        continuations_->emplace(id, continuation);
        // The listener may stop on any thread; the table belongs to the main
        // executor, so its entry goes in a task there.
        continuation.onTermination([id, weakTable = std::weak_ptr<Table>(continuations_), executor = executor_] {
            executor->post([id, weakTable] {
                if (auto table = weakTable.lock()) table->erase(id);
            });
        });
        return std::move(stream);
    }

    void broadcast(const T& element) {
        for (const auto& [id, continuation] : *continuations_) continuation.yield(element);
    }

    std::size_t listenerCount() const { return continuations_->size(); }

private:
    using Table = std::map<std::uint64_t, EventContinuation<T>>;
    std::shared_ptr<Executor> executor_;
    std::shared_ptr<Table> continuations_;
    std::uint64_t nextID_ = 0;
};

} // namespace navorel
