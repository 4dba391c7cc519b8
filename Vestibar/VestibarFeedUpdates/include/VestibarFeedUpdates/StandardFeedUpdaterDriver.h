/*
 * Forwards each driving call to the updater controller it holds. Starting goes to the controller
 * itself, and the three kinds of check go to the controller's updater. The shared pointer keeps
 * the controller alive for as long as the driver exists.
 */
#pragma once

#include "Updater/StandardUpdaterController.h"
#include "VestibarFeedUpdates/FeedUpdaterDriving.h"

#include <memory>

namespace navorel {

class StandardFeedUpdaterDriver final : public FeedUpdaterDriving {
public:
    explicit StandardFeedUpdaterDriver(std::shared_ptr<StandardUpdaterController> controller)
        : controller(std::move(controller)) {}

    void startUpdater() override { controller->startUpdater(); }
    void checkForUpdates() override { controller->updater().checkForUpdates(); }
    void checkForUpdatesInBackground() override { controller->updater().checkForUpdatesInBackground(); }
    void checkForUpdateInformation() override { controller->updater().checkForUpdateInformation(); }

    const std::shared_ptr<StandardUpdaterController> controller;
};

} // namespace navorel
