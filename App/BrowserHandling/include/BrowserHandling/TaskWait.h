#pragma once

#include "TaskExtensions/Task.h"

#include <functional>

namespace navorel {

// The pause between launch checks, on the continuous clock; tests replace it
// so that they count pauses instead of sleeping through them.
struct TaskWaitKey {
    using Value = std::function<void(double seconds)>;
    static Value liveValue() { return [](double seconds) { Task::wait(seconds); }; }
    static Value testValue() { return liveValue(); }
};

// Asks `done` at once and again after each pause of `pauseSeconds` (through
// `TaskWaitKey`) until it holds or `limitSeconds` of pauses have passed;
// whether it held.
bool waitUntil(const std::function<bool()>& done, double limitSeconds, double pauseSeconds);

} // namespace navorel
