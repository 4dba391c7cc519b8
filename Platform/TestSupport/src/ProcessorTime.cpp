#include "TestSupport/ProcessorTime.h"

#include <malloc.h>

#include <ctime>

namespace navorel {

namespace {

std::chrono::nanoseconds threadProcessorTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds processorTimeOf(const std::function<void()>& run) {
    const auto started = threadProcessorTime();
    run();
    return threadProcessorTime() - started;
}

// Freed memory stays in the heap instead of going back to the system, and
// blocks up to the allocator's largest threshold come from the heap rather
// than from mappings of their own, which are unmapped when freed.
void keepFreedMemory() {
    static const bool kept = [] {
        ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return true;
    }();
    (void)kept;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ProcessorTimes& times) {
    const auto milliseconds = [](std::chrono::nanoseconds time) {
        return std::chrono::duration<double, std::milli>(time).count();
    };
    return out << milliseconds(times.work) << " ms of processor time against " << milliseconds(times.reference)
               << " ms for the reference";
}

ProcessorTimes processorTimesInTurns(const std::function<void()>& work, const std::function<void()>& reference,
                                     double factor, int turns) {
    keepFreedMemory();
    reference();
    ProcessorTimes times{};
    for (int turn = 0; turn < turns; ++turn) {
        times.reference = processorTimeOf(reference);
        times.work = processorTimeOf(work);
        if (times.work < factor * times.reference) break;
    }
    return times;
}

} // namespace navorel
