#pragma once

#include "Updater/UpdaterDelegates.h"
#include "VestibarFeedUpdates/FeedReleaseMapper.h"

#include <functional>

namespace navorel {

// Answers the updater's user-driver questions for the update service: the
// updater shows a scheduled update itself only when it is critical or
// information-only; every other one is left to the application.
class FeedUserDriverDelegate final : public StandardUserDriverDelegate {
public:
    FeedUserDriverDelegate(std::function<void(const UpdateRelease&)> handleScheduledUpdate,
                           std::function<void(const UpdateRelease::ID&)> receiveAttention,
                           std::function<void()> finishSession, std::function<void()> beginSession);

    static bool shouldFrameworkHandleScheduledUpdate(bool isCritical, bool isInformationOnly) {
        return isCritical || isInformationOnly;
    }

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const FeedItem& item, bool inImmediateFocus) override;
    void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const FeedItem& item,
                                                   const UserDriverState& state) override;
    void standardUserDriverDidReceiveUserAttention(const FeedItem& item) override;
    void standardUserDriverWillFinishUpdateSession() override;

private:
    FeedReleaseMapper mapper;
    std::function<void(const UpdateRelease&)> handleScheduledUpdate;
    std::function<void(const UpdateRelease::ID&)> receiveAttention;
    std::function<void()> finishSession;
    std::function<void()> beginSession;
};

} // namespace navorel
