#include "Concurrency/TurnQueue.h"

#include "Concurrency/ContinuousClock.h"

#include <algorithm>
#include <chrono>

namespace navorel {

TurnQueue::Turn::~Turn() {
    if (queue_) queue_->handOn();
}

std::optional<TurnQueue::Turn> TurnQueue::take(double seconds) {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    line_.push_back(ticket);
    const auto ours = [&] { return !held_ && line_.front() == ticket; };
    // The condition variable waits on the monotonic clock; the limit is
    // counted on the continuous one, so a suspend in between still counts.
    const double deadline = ContinuousClock::now() + seconds;
    for (double left = seconds; !ours() && left > 0; left = deadline - ContinuousClock::now())
        changed_.wait_for(lock, std::chrono::duration<double>(left), ours);
    if (!ours()) {
        line_.erase(std::ranges::find(line_, ticket));
        // The one behind may be first now.
        changed_.notify_all();
        return std::nullopt;
    }
    line_.pop_front();
    held_ = true;
    return Turn(this);
}

std::size_t TurnQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return line_.size();
}

void TurnQueue::handOn() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    changed_.notify_all();
}

} // namespace navorel
