#pragma once

#include "AutomaticAppUpdates/UpdateLifecycleCoordinator.h"
#include "AutomaticAppUpdates/UpdateLifecycleEventRouter.h"
#include "Vestibar/UpdateRelease.h"

#include <functional>
#include <memory>

namespace navorel {

enum class UpdatePresentationResult { upToDate, unavailable };

// The user-initiated update check and the alert that reports a result which
// opens no update interface. Lives on the main executor.
class UpdatePresentationRouter {
public:
    struct Dependencies {
        // Readies the application to show a window (and switches the
        // automatic shutdown off).
        std::function<void()> prepareForVisiblePresentation;
        UpdateLifecycleCoordinator* lifecycleCoordinator = nullptr;
        std::function<bool()> checkForUpdates;
        // Returns when the user has dismissed the alert.
        std::function<void(UpdatePresentationResult)> presentResult;
    };

    explicit UpdatePresentationRouter(Dependencies dependencies);

    // Over the shared coordinator, the update command client of the
    // dependency registry and the modal result alert.
    static UpdatePresentationRouter& shared();

    // The menu's "Check for Updates…" and the update notice's action.
    void checkForUpdatesByUser();
    // Every event of the update service, before the notice adapter sees it.
    void handle(const UpdateServiceEvent& event);

    // The application's own preparation for a visible window replaces the default.
    void setPrepareForVisiblePresentation(std::function<void()> prepare);

    bool hasAcceptedUserCheck() const { return hasAcceptedUserCheck_; }

private:
    void requestCheck();

    Dependencies dependencies_;
    UpdateLifecycleEventRouter lifecycleEventRouter_;
    bool hasAcceptedUserCheck_ = false;
    bool hasReceivedUserCheckStart_ = false;
};

} // namespace navorel
