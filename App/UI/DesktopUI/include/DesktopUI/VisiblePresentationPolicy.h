#pragma once

#include <functional>
#include <memory>

namespace navorel {

class DelayedShutdown;

// What the application does before it brings any of its windows forward:
// take its place in the task bar, call off the automatic shutdown of a
// hidden launch, and come to the front. Main thread only.
class VisiblePresentationPolicy {
public:
    VisiblePresentationPolicy(std::shared_ptr<DelayedShutdown> delayedShutdown, std::function<void()> showDockIcon,
                              std::function<void()> activateApplication);

    // The process's delayed shutdown, `DockIcon::show()` and the
    // application presence's activation.
    static VisiblePresentationPolicy& shared();

    void prepareForVisiblePresentation();

private:
    std::shared_ptr<DelayedShutdown> delayedShutdown_;
    std::function<void()> showDockIcon_;
    std::function<void()> activateApplication_;
};

} // namespace navorel
