#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"

#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "Dependencies/DependencyValues.h"
#include "Lifecycle/DelayedShutdown.h"

namespace navorel {

ChangelogPresentationRouter& ChangelogPresentationRouter::shared() {
    static auto* router = new ChangelogPresentationRouter(
        // A shown window calls off the automatic shutdown of a hidden launch.
        [] { dependency<DelayedShutdownKey>()->deactivate(); },
        [] { NavorelVestibar::shared().presentChangelog(); });
    return *router;
}

ChangelogPresentationRouter::ChangelogPresentationRouter(std::function<void()> prepareForVisiblePresentation,
                                                         std::function<void()> presentChangelog)
    : prepareForVisiblePresentation(std::move(prepareForVisiblePresentation)), presentChangelog(std::move(presentChangelog)) {}

void ChangelogPresentationRouter::markPresentationPending() {
    isPresentationPending_ = true;
    if (isPresentationReady_) presentIfDue();
}

void ChangelogPresentationRouter::markPresentationReady() {
    isPresentationReady_ = true;
    if (isPresentationPending_) presentIfDue();
}

void ChangelogPresentationRouter::presentIfDue() {
    if (hasPresented_) return;
    isPresentationPending_ = false;
    hasPresented_ = true;
    if (prepareForVisiblePresentation) prepareForVisiblePresentation();
    if (presentChangelog) presentChangelog();
}

} // namespace navorel
