#pragma once

namespace navorel {

// The update service's only path to the updater.
class FeedUpdaterDriving {
public:
    virtual ~FeedUpdaterDriving() = default;
    virtual void startUpdater() = 0;
    // Interactive: the updater checks and shows what it finds.
    virtual void checkForUpdates() = 0;
    // Scheduled: shows only what the user-driver delegate allows.
    virtual void checkForUpdatesInBackground() = 0;
    // Reports through the callbacks only.
    virtual void checkForUpdateInformation() = 0;
};

} // namespace navorel
