#pragma once

#include <chrono>
#include <functional>
#include <ostream>

namespace navorel {

// What one turn of `processorTimesInTurns` measured.
struct ProcessorTimes {
    std::chrono::nanoseconds work;
    std::chrono::nanoseconds reference;
};

std::ostream& operator<<(std::ostream& out, const ProcessorTimes& times);

// Runs `reference`, then `work`, and compares the processor time each took
// of this thread: in turns, until `work` takes less than `factor` times what
// `reference` took, at most `turns` times. Answers the last turn's times.
//
// A test that tells a slow path from a fast one by time compares such
// times, never the clock's: on a machine busy with other work the clock runs
// on while the thread waits for its turn, many times over at a high load,
// and a slower machine stretches both runs alike.
//
// From the first turn on, this process keeps the memory its runs free. The
// kernel's work of handing out fresh pages counts as the thread's, and it
// made one run take up to ten times as long as the same run after it. So
// `reference` runs once unmeasured first, lest a slow `work` pass against a
// reference that paid for its pages. A first run of `work` that needs more
// memory than any run before it may still pay for it, and a busy machine
// slows one run more than another (caches and memory are shared): a fast
// `work` may need another turn; a slow one fails every turn.
ProcessorTimes processorTimesInTurns(const std::function<void()>& work, const std::function<void()>& reference,
                                     double factor, int turns = 3);

} // namespace navorel
