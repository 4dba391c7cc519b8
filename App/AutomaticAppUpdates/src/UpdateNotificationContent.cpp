/*
 * Builds an available-update notification with a localized title and no subtitle. Its localized
 * body has the release's display version filled in. It also carries the installable category
 * identifier, so the notice gets the install action and passes the router's category check.
 */
#include "AutomaticAppUpdates/UpdateNotificationContent.h"

#include "AppDetails/AppDetails.h"
#include "AutomaticAppUpdates/UpdateNotificationRouting.h"
#include "Localization/Localization.h"

namespace navorel {

NotificationContent makeUpdateNotificationContent(const UpdateNotice& notice) {
    // The version is a value spliced in once, never read as a format itself.
    auto body = withPlaceholdersFilled(
        localized("notification.update.available.message", "Navorel %@ is ready to install.",
                  "Notification message for an available update. The version stays verbatim; keep Navorel verbatim."),
        {notice.release().displayVersion});
    return NotificationContent{
        .title = localized("notification.update.available.title", "Update available",
                           "Notification title for an available update."),
        .subtitle = std::nullopt,
        .body = std::move(body),
        .categoryIdentifier = installableCategoryIdentifier(AppDetails::idString()),
    };
}

} // namespace navorel
