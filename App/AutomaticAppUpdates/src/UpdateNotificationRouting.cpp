/*
 * Defines the update notification category and handles clicks on its notices. The category
 * identifier is the bundle identifier, a fixed infix and the installable kind's raw value joined
 * together. Content, registration and routing each rebuild this string, so they must agree. route
 * filters a response before calling the single show-update callback.
 */
#include "AutomaticAppUpdates/UpdateNotificationRouting.h"

#include "Localization/Localization.h"
#include "PropertyWrappers/Trimmed.h"

namespace navorel {

std::string installableCategoryIdentifier(std::string_view bundleIdentifier) {
    std::string identifier(bundleIdentifier);
    identifier += updateNoticeInfix;
    identifier += rawValue(UpdateNotice::Kind::installable);
    return identifier;
}

std::vector<NotificationCategory> makeUpdateNotificationCategories(std::string_view bundleIdentifier) {
    auto title = localized("notification.update.install.action", "Install Update",
                           "Notification action that opens Navorel to install an available update. Keep Navorel verbatim.");
    // One category holding a single action, whose identifier route also accepts.
    return {{installableCategoryIdentifier(bundleIdentifier),
             {{std::string(UpdateNotificationAction::showUpdate), std::move(title)}}}};
}

void UpdateNotificationRouter::route(const NotificationResponse& response) const {
    auto value = [&](std::string_view key) -> std::optional<std::string> {
        auto found = response.userInfo.find(std::string(key));
        if (found == response.userInfo.end()) return std::nullopt;
        return found->second;
    };
    // A response is dropped unless it has a known notice kind, a non-blank version, the
    // installable category, and either the default click or the show-update action. None of these
    // values is passed on to the callback.
    auto kind = value(noticeTypeUserInfoKey);
    if (!kind || !noticeKind(*kind)) return;
    auto version = value(releaseVersionUserInfoKey);
    if (!version || Trimmed(*version).wrappedValue().empty()) return;
    if (response.categoryIdentifier != installableCategoryIdentifier_) return;
    if (response.actionIdentifier != NotificationResponse::defaultActionIdentifier &&
        response.actionIdentifier != UpdateNotificationAction::showUpdate)
        return;
    if (showUpdate_) showUpdate_();
}

void LiveUpdateNotificationCenterClient::registerRouting(std::shared_ptr<UpdateNotificationRouter> router,
                                                         std::vector<NotificationCategory> categories) {
    // The handler holds its own share of the router, so the router lives as long as the centre
    // keeps the handler.
    center_->setResponseHandler([router = std::move(router)](const NotificationResponse& response) { router->route(response); });
    center_->setCategories(std::move(categories));
}

void LiveUpdateNotificationCenterClient::requestAuthorization(AuthorizationCompletion completion) {
    center_->requestAuthorization(std::move(completion));
}

} // namespace navorel
