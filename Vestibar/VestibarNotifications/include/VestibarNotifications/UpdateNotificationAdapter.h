#pragma once

#include "Vestibar/UpdateRelease.h"
#include "Vestibar/VestibarEvent.h"
#include "Vestibar/VestibarState.h"
#include "VestibarNotifications/NotificationStore.h"
#include "VestibarNotifications/UpdateNotice.h"
#include "VestibarNotifications/UserNotificationCenterClient.h"

#include <expected>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace navorel {

enum class UpdateNotificationDeliveryPolicy {
    oncePerRelease,     // a version already notified is never notified again
    oncePerCalendarDay, // it is notified again once on each day it is found
};

// Why a notice was not posted: the service refused it, or its record could
// not be kept (the notice is then withdrawn again).
using UpdateNotificationFailure = std::variant<UserNotificationError, NotificationStoreError>;

// Turns the update service's events into update notices: posts one when a
// scheduled check finds a release (as often as the policy allows) and
// withdraws notices when the user attends to the update, the session ends or
// nothing is on offer any more. Lives on the main executor; the caller hands
// it one event at a time and waits for the completion before the next.
class UpdateNotificationAdapter : public std::enable_shared_from_this<UpdateNotificationAdapter> {
public:
    using Completion = std::function<void(std::expected<void, UpdateNotificationFailure>)>;

    struct Configuration {
        std::string appIdentifier;
        UpdateNotificationDeliveryPolicy deliveryPolicy = UpdateNotificationDeliveryPolicy::oncePerCalendarDay;
        VestibarCalendar calendar = VestibarCalendar::autoupdatingCurrent();
        std::function<VestibarDate()> now;
        std::shared_ptr<NotificationStore> store;
        std::shared_ptr<UserNotificationCenterClient> notificationCenter;
        std::function<NotificationContent(const UpdateNotice&)> content;
    };

    static std::shared_ptr<UpdateNotificationAdapter> make(Configuration configuration);

    void handle(const UpdateServiceEvent& event, Completion completion);
    void handle(const VestibarEvent& event, Completion completion);

    void deliver(const UpdateNotice& notice, Completion completion);
    bool shouldDeliver(const UpdateNotice& notice, const NotificationDeliveryRecord& record, VestibarDate today) const;
    void removeNotifications(const UpdateRelease::ID& release, std::function<void()> completion);
    void removeAllNotifications(std::function<void()> completion);

private:
    explicit UpdateNotificationAdapter(Configuration configuration) : configuration_(std::move(configuration)) {}
    void post(const UpdateNotice& notice, VestibarDate today, Completion completion);
    std::set<std::string> takeIdentifiers(const UpdateRelease::ID& release);

    Configuration configuration_;
    // Identifiers posted in this run, per release; never persisted.
    std::vector<std::pair<UpdateRelease::ID, std::set<std::string>>> identifiersByReleaseID_;
};

} // namespace navorel
