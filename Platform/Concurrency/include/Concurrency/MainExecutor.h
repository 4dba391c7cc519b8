#pragma once

#include "Concurrency/Executor.h"
#include "Concurrency/QueueExecutor.h"
#include "Concurrency/ThreadExecutor.h"

#include <memory>

namespace navorel {

// The main actor's executor. The application installs its Qt event-loop
// executor at start-up; other processes get a dedicated thread, and tests a
// drainable queue that they drain or advance themselves.
struct MainExecutorKey {
    using Value = std::shared_ptr<Executor>;
    static Value liveValue() { return std::make_shared<ThreadExecutor>(); }
    static Value testValue() { return std::make_shared<QueueExecutor>(); }
};

} // namespace navorel
