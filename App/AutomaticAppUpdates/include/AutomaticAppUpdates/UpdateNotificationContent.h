#pragma once

#include "VestibarNotifications/UpdateNotice.h"

namespace navorel {

// The application's wording of an update notice, in the category that
// carries the "Install Update" button.
NotificationContent makeUpdateNotificationContent(const UpdateNotice& notice);

} // namespace navorel
