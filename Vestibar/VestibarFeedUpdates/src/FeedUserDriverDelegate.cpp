/*
 * Turns the updater's user-driver callbacks into calls on the four functions it was given, mapping
 * feed items to releases or identities where the service needs one.
 */
#include "VestibarFeedUpdates/FeedUserDriverDelegate.h"

namespace navorel {

FeedUserDriverDelegate::FeedUserDriverDelegate(std::function<void(const UpdateRelease&)> handleScheduledUpdate,
                                               std::function<void(const UpdateRelease::ID&)> receiveAttention,
                                               std::function<void()> finishSession, std::function<void()> beginSession)
    : handleScheduledUpdate(std::move(handleScheduledUpdate)), receiveAttention(std::move(receiveAttention)),
      finishSession(std::move(finishSession)), beginSession(std::move(beginSession)) {}

bool FeedUserDriverDelegate::standardUserDriverShouldHandleShowingScheduledUpdate(const FeedItem& item, bool) {
    // The focus flag is ignored; only criticality and information-only status decide.
    return shouldFrameworkHandleScheduledUpdate(item.isCriticalUpdate, item.isInformationOnlyUpdate);
}

void FeedUserDriverDelegate::standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const FeedItem& item,
                                                                       const UserDriverState& state) {
    const bool userInitiated = state.userInitiated;
    const auto release = mapper.map(item);
    // When the updater shows the update itself, a session begins. When it leaves a scheduled
    // update to the application, the service is told. A user-initiated update that the updater
    // does not show triggers neither call.
    if (handleShowingUpdate) beginSession();
    else if (!userInitiated) handleScheduledUpdate(release);
}

void FeedUserDriverDelegate::standardUserDriverDidReceiveUserAttention(const FeedItem& item) {
    receiveAttention(mapper.map(item).id);
}

void FeedUserDriverDelegate::standardUserDriverWillFinishUpdateSession() { finishSession(); }

} // namespace navorel
