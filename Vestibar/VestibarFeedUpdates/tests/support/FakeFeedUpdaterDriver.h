#pragma once

#include "VestibarFeedUpdates/FeedUpdaterDriving.h"

#include <string>
#include <vector>

namespace navorel::testing {

// Records how the service drives the updater; the test plays the updater's
// callbacks itself.
class FakeFeedUpdaterDriver final : public FeedUpdaterDriving {
public:
    std::vector<std::string> calls;

    void startUpdater() override { calls.push_back("start"); }
    void checkForUpdates() override { calls.push_back("interactive"); }
    void checkForUpdatesInBackground() override { calls.push_back("background"); }
    void checkForUpdateInformation() override { calls.push_back("information"); }
};

} // namespace navorel::testing
