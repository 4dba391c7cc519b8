#pragma once

#include "VestibarNotifications/LiveUserNotificationCenterClient.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The category every update notice carries: the bundle identifier followed
// by ".vestibar.update.installable".
std::string installableCategoryIdentifier(std::string_view bundleIdentifier);
// That one category, with its "Install Update" button.
std::vector<NotificationCategory> makeUpdateNotificationCategories(std::string_view bundleIdentifier);

// Turns a click on an update notice into the user-initiated update check.
class UpdateNotificationRouter {
public:
    UpdateNotificationRouter(std::string installableCategoryIdentifier, std::function<void()> showUpdate)
        : installableCategoryIdentifier_(std::move(installableCategoryIdentifier)), showUpdate_(std::move(showUpdate)) {}

    // Calls showUpdate once for a click on an installable notice with a
    // version (the notice itself or its "Install Update" button); ignores
    // anything else.
    void route(const NotificationResponse& response) const;

private:
    std::string installableCategoryIdentifier_;
    std::function<void()> showUpdate_;
};

// The application's side of the desktop notifications: its categories, its
// router of clicks, and the permission to show notices.
class UpdateNotificationCenterClient {
public:
    using AuthorizationCompletion = std::function<void(std::expected<bool, UserNotificationError>)>;
    virtual ~UpdateNotificationCenterClient() = default;
    virtual void registerRouting(std::shared_ptr<UpdateNotificationRouter> router,
                                 std::vector<NotificationCategory> categories) = 0;
    virtual void requestAuthorization(AuthorizationCompletion completion) = 0;
};

class LiveUpdateNotificationCenterClient final : public UpdateNotificationCenterClient {
public:
    explicit LiveUpdateNotificationCenterClient(std::shared_ptr<LiveUserNotificationCenterClient> center)
        : center_(std::move(center)) {}

    void registerRouting(std::shared_ptr<UpdateNotificationRouter> router,
                         std::vector<NotificationCategory> categories) override;
    void requestAuthorization(AuthorizationCompletion completion) override;

private:
    std::shared_ptr<LiveUserNotificationCenterClient> center_;
};

} // namespace navorel
