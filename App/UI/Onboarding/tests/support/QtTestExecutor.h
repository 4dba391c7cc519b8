#pragma once

#include "Concurrency/Executor.h"

namespace navorel {

// The Qt event loop as the main executor, as the application has it: tasks
// run when the test processes events.
class QtTestExecutor final : public Executor {
public:
    void post(Task task) override;
    ScheduledTask postAfter(double seconds, Task task) override;
    bool isCurrent() const override;
};

} // namespace navorel
