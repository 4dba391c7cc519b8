/*
 * Shows the changelog once, only after two separate signals have both arrived: an unread changelog
 * is pending, and the visible launch is ready. Each mark method sets its own flag and calls
 * presentIfDue only if the other flag is already set, so the two calls can come in either order.
 * hasPresented_ then stops any later pair of marks from presenting again.
 */
#include "AutomaticAppUpdates/ChangelogPresentationRouter.h"

#include "AutomaticAppUpdates/NavorelVestibar.h"
#include "DesktopUI/VisiblePresentationPolicy.h"

namespace navorel {

ChangelogPresentationRouter& ChangelogPresentationRouter::shared() {
    // Allocated on first use and never deleted, so the router lives for the rest of the process.
    static auto* router = new ChangelogPresentationRouter(
        // Like every window the application shows: on the desktop, in front,
        // and a hidden launch's automatic shutdown called off.
        [] { VisiblePresentationPolicy::shared().prepareForVisiblePresentation(); },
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
    // Pending is cleared and hasPresented_ is set before the callbacks run, so a re-entrant mark
    // from inside them returns at the guard above.
    isPresentationPending_ = false;
    hasPresented_ = true;
    // Preparation runs before presenting, so the window opens in an application that is already on
    // the desktop. Either callback may be empty and is then skipped.
    if (prepareForVisiblePresentation) prepareForVisiblePresentation();
    if (presentChangelog) presentChangelog();
}

} // namespace navorel
