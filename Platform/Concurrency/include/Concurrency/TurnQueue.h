#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace navorel {

// Turns at something only one may use at a time, given in the order they
// were asked for: a stream of short turns never keeps an earlier one
// waiting. Every wait has a limit.
class TurnQueue {
public:
    // Held while it lives; ending it hands the turn to the next in line.
    class Turn {
    public:
        Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

    private:
        friend class TurnQueue;
        explicit Turn(TurnQueue* queue) : queue_(queue) {}
        TurnQueue* queue_;
    };

    // Waits up to `seconds` on the continuous clock for the turn. None when
    // it did not come by then; the place in line is then given up.
    std::optional<Turn> take(double seconds);

    // How many wait for a turn now.
    std::size_t waiting() const;

private:
    void handOn();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint64_t> line_;
    std::uint64_t nextTicket_ = 0;
    bool held_ = false;
};

} // namespace navorel
