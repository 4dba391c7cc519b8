#pragma once

#include "Concurrency/Executor.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace navorel {

namespace detail {

// The shared storage of one listener's stream: elements waiting to be taken,
// a receiver waiting for the next one, and how the stream ended.
template <class T>
class EventChannel {
public:
    using Receiver = std::function<void(std::optional<T>)>;

    explicit EventChannel(std::optional<std::size_t> bufferLimit) : bufferLimit_(bufferLimit) {}

    void yield(T element) {
        std::unique_lock lock(mutex_);
        if (ended_) return;
        if (waiter_) {
            auto waiter = std::move(*waiter_);
            waiter_.reset();
            lock.unlock();
            deliver(std::move(waiter), std::move(element));
            return;
        }
        buffer_.push_back(std::move(element));
        if (bufferLimit_ && buffer_.size() > *bufferLimit_) buffer_.pop_front();
    }

    // The producer is done: what is buffered can still be taken, then the
    // stream answers its end.
    void finish() { end(false); }

    // The listener stopped listening: nothing more is kept or delivered.
    void cancel() { end(true); }

    void next(std::shared_ptr<Executor> executor, Receiver receiver) {
        std::unique_lock lock(mutex_);
        if (!buffer_.empty()) {
            T element = std::move(buffer_.front());
            buffer_.pop_front();
            lock.unlock();
            deliver({std::move(executor), std::move(receiver)}, std::move(element));
        } else if (ended_) {
            lock.unlock();
            deliver({std::move(executor), std::move(receiver)}, std::nullopt);
        } else {
            waiter_ = Waiter{std::move(executor), std::move(receiver)};
        }
    }

    void setOnTermination(std::function<void()> handler) {
        std::unique_lock lock(mutex_);
        if (!ended_) {
            onTermination_ = std::move(handler);
            return;
        }
        lock.unlock();
        if (handler) handler();
    }

private:
    struct Waiter {
        std::shared_ptr<Executor> executor;
        Receiver receiver;
    };

    // Receivers run as tasks of their executor, never inside the producer's
    // call, so a receiver may call back into whoever produces.
    static void deliver(Waiter waiter, std::optional<T> element) {
        auto& executor = *waiter.executor;
        executor.post([receiver = std::move(waiter.receiver), element = std::move(element)]() mutable {
            receiver(std::move(element));
        });
    }

    void end(bool dropBuffered) {
        std::unique_lock lock(mutex_);
        if (dropBuffered) buffer_.clear();
        if (ended_) return;
        ended_ = true;
        std::optional<Waiter> waiter = std::move(waiter_);
        waiter_.reset();
        auto handler = std::move(onTermination_);
        onTermination_ = nullptr;
        lock.unlock();
        if (waiter) deliver(std::move(*waiter), std::nullopt);
        if (handler) handler();
    }

    std::mutex mutex_;
    const std::optional<std::size_t> bufferLimit_;
    std::deque<T> buffer_;
    std::optional<Waiter> waiter_;
    bool ended_ = false;
    std::function<void()> onTermination_;
};

} // namespace detail

// The producer end of one listener's stream. Copies share the stream; when
// the last copy goes, the stream finishes.
template <class T>
class EventContinuation {
public:
    EventContinuation() = default;

    // Hands one element to the listener: taken by a waiting receiver, else
    // buffered (the oldest dropped when the buffer is full), else discarded
    // when the stream has ended.
    void yield(T element) const {
        if (producer_) producer_->channel->yield(std::move(element));
    }
    void finish() const {
        if (producer_) producer_->channel->finish();
    }
    // Runs once when the stream ends, whichever side ends it, on that side's thread.
    void onTermination(std::function<void()> handler) const {
        if (producer_) producer_->channel->setOnTermination(std::move(handler));
    }

private:
    template <class>
    friend class EventStream;

    struct Producer {
        std::shared_ptr<detail::EventChannel<T>> channel;
        ~Producer() {
            if (channel) channel->finish();
        }
    };
    explicit EventContinuation(std::shared_ptr<detail::EventChannel<T>> channel)
        : producer_(new Producer{std::move(channel)}) {}

    std::shared_ptr<Producer> producer_;
};

// Stops an iteration started with EventStream::listen. Dropping the handle
// leaves the iteration running.
class EventListening {
public:
    EventListening() = default;
    explicit EventListening(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    void cancel() const {
        if (cancel_) cancel_();
    }

private:
    std::function<void()> cancel_;
};

// One listener's stream of events. Move-only; dropping it stops listening.
template <class T>
class EventStream {
public:
    // A new stream and its producer end; `bufferLimit` keeps at most that
    // many untaken elements, the newest.
    static std::pair<EventStream, EventContinuation<T>> make(std::optional<std::size_t> bufferLimit = std::nullopt) {
        auto channel = std::make_shared<detail::EventChannel<T>>(bufferLimit);
        return {EventStream(channel), EventContinuation<T>(channel)};
    }

    EventStream(EventStream&& other) noexcept : channel_(std::move(other.channel_)) {}
    EventStream& operator=(EventStream&& other) noexcept {
        if (this != &other) {
            cancel();
            channel_ = std::move(other.channel_);
        }
        return *this;
    }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    ~EventStream() { cancel(); }

    // Posts `receiver` to `executor` with the next element, at once when one
    // is waiting, or with none once the stream has ended. One receiver at a time.
    void next(std::shared_ptr<Executor> executor, std::function<void(std::optional<T>)> receiver) {
        if (channel_) channel_->next(std::move(executor), std::move(receiver));
        else executor->post([receiver = std::move(receiver)] { receiver(std::nullopt); });
    }

    void cancel() {
        if (channel_) channel_->cancel();
    }

    // Hands each element in turn to `body` on `executor` until the stream
    // ends, `body` answers false, or the returned handle cancels. The
    // iteration owns the stream from here on.
    EventListening listen(std::shared_ptr<Executor> executor, std::function<bool(const T&)> body) && {
        // The loop reaches its executor weakly: a pending delivery sits in the
        // executor's queue and holds the loop, so a strong reference back
        // would keep both alive forever once nobody drains the queue.
        struct Loop : std::enable_shared_from_this<Loop> {
            Loop(EventStream stream, std::weak_ptr<Executor> executor, std::function<bool(const T&)> body)
                : stream(std::move(stream)), executor(std::move(executor)), body(std::move(body)) {}
            void step() {
                auto target = executor.lock();
                if (!target) return stream.cancel();
                stream.next(std::move(target), [self = this->shared_from_this()](std::optional<T> element) {
                    if (!element) return;
                    if (!self->body(*element)) {
                        self->stream.cancel();
                        return;
                    }
                    self->step();
                });
            }
            EventStream stream;
            std::weak_ptr<Executor> executor;
            std::function<bool(const T&)> body;
        };
        auto loop = std::make_shared<Loop>(std::move(*this), std::move(executor), std::move(body));
        loop->step();
        return EventListening([weak = std::weak_ptr<Loop>(loop)] {
            if (auto loop = weak.lock()) loop->stream.cancel();
        });
    }

private:
    explicit EventStream(std::shared_ptr<detail::EventChannel<T>> channel) : channel_(std::move(channel)) {}
    std::shared_ptr<detail::EventChannel<T>> channel_;
};

} // namespace navorel
