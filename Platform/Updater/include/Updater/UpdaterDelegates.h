#pragma once

#include "Updater/FeedItem.h"
#include "Updater/UpdaterError.h"

#include <optional>
#include <set>
#include <string>

namespace navorel {

class Updater;

// The three kinds of check the updater runs.
enum class UpdateCheck {
    updates,             // interactive: shows what it finds, or that nothing was found
    updatesInBackground, // scheduled: shows only what the user driver lets it show
    updateInformation,   // reports through the callbacks only; shows nothing
};

// Asked by the updater during every check, on the main executor, in this
// order: didFinishLoading, bestValidUpdate, then didFindValidUpdate or
// didNotFindUpdate, and last didFinishUpdateCycle. A check that fails before
// it has a feed only calls didFinishUpdateCycle, with the error.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    virtual std::set<std::string> allowedChannels(Updater& updater) = 0;
    virtual void didFinishLoading(Updater& updater, const Feed& feed) = 0;
    // The item to offer; FeedItem::empty() or none offers nothing.
    virtual std::optional<FeedItem> bestValidUpdate(const Feed& feed, Updater& updater) = 0;
    virtual void didFindValidUpdate(Updater& updater, const FeedItem& item) = 0;
    virtual void didNotFindUpdate(Updater& updater, const UpdaterError& error) = 0;
    virtual void didFinishUpdateCycle(Updater& updater, UpdateCheck check, const std::optional<UpdaterError>& error) = 0;
};

struct UserDriverState {
    bool userInitiated = false;
};

// Decides who presents an update that a check found, and hears what the
// user did with it.
class StandardUserDriverDelegate {
public:
    virtual ~StandardUserDriverDelegate() = default;
    // When true, a scheduled update may be left to the application instead
    // of the updater's window.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool standardUserDriverShouldHandleShowingScheduledUpdate(const FeedItem& item, bool inImmediateFocus) = 0;
    // Before an update is shown (handleShowingUpdate true) or left to the
    // application (false).
    virtual void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const FeedItem& item,
                                                           const UserDriverState& state) = 0;
    virtual void standardUserDriverDidReceiveUserAttention(const FeedItem& item) = 0;
    virtual void standardUserDriverWillFinishUpdateSession() = 0;
};

} // namespace navorel
