/*
 * Runs the steps before a window comes forward, each through an injected callback or object that
 * is skipped when empty. shared() wires them once to the process's dependencies.
 */
#include "DesktopUI/VisiblePresentationPolicy.h"

#include "DesktopUI/ApplicationPresence.h"
#include "DesktopUI/DockIcon.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"

namespace navorel {

VisiblePresentationPolicy::VisiblePresentationPolicy(std::shared_ptr<DelayedShutdown> delayedShutdown,
                                                     std::function<void()> showDockIcon,
                                                     std::function<void()> activateApplication)
    : delayedShutdown_(std::move(delayedShutdown)), showDockIcon_(std::move(showDockIcon)),
      activateApplication_(std::move(activateApplication)) {}

VisiblePresentationPolicy& VisiblePresentationPolicy::shared() {
    // Made on the first call and never deleted, so the returned reference stays valid until the
    // process ends.
    static VisiblePresentationPolicy* const policy = new VisiblePresentationPolicy(
        dependency<DelayedShutdownKey>(), [] { DockIcon::show(); },
        [] { dependency<ApplicationPresenceKey>()->activate(); });
    return *policy;
}

void VisiblePresentationPolicy::prepareForVisiblePresentation() {
    // The icon comes first, then the shutdown is called off, then activation; each call repeats
    // all three.
    if (showDockIcon_) showDockIcon_();
    if (delayedShutdown_) delayedShutdown_->deactivate();
    if (activateApplication_) activateApplication_();
}

} // namespace navorel
