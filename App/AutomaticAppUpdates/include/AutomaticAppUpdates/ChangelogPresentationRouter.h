#pragma once

#include <functional>

namespace navorel {

// Shows the changelog window once per process, when an unread changelog and
// a visible launch that is ready for it meet, in whichever order they come.
// Used on the main executor.
class ChangelogPresentationRouter {
public:
    // The shared router prepares like every visible window of the
    // application and presents through the update library's composition.
    static ChangelogPresentationRouter& shared();

    ChangelogPresentationRouter(std::function<void()> prepareForVisiblePresentation, std::function<void()> presentChangelog);

    // An unread changelog has become available.
    void markPresentationPending();
    // The visible launch is ready for it.
    void markPresentationReady();

    // Read by whoever presents the changelog on request, without the flags.
    const std::function<void()> prepareForVisiblePresentation;
    const std::function<void()> presentChangelog;

private:
    void presentIfDue();

    bool isPresentationReady_ = false;
    bool isPresentationPending_ = false;
    bool hasPresented_ = false;
};

} // namespace navorel
