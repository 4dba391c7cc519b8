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

} // namespace navorel
