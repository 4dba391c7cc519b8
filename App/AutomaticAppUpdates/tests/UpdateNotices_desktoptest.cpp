/*
 * Drives one found update through a real notification connection: a test double of the
 * notification server takes the calls, the update routing registers its router and category and
 * asks for permission, then an adapter turns a scheduled-update event into a notice. The server's
 * recorded call is checked field by field, and a simulated click on it must reach the router's
 * callback. Each step waits on the event loop, because answers arrive asynchronously.
 */
#include "AutomaticAppUpdates/UpdateNotificationContent.h"
#include "AutomaticAppUpdates/UpdateNotificationRouting.h"

#include "AppDetails/AppDetails.h"
#include "QtTestSupport/QtTestApplication.h"
#include "VestibarNotifications/UpdateNotificationAdapter.h"
#include "support/NotificationServerDouble.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

// A release whose item id is "item-" plus `version`; the notice text uses `displayVersion`, so
// "2100" with "2.1" shows as "Navorel 2.1".
UpdateRelease release(const std::string& version, const std::string& displayVersion) {
    UpdateRelease result;
    result.id = {"item-" + version};
    result.version = version;
    result.displayVersion = displayVersion;
    return result;
}

TEST(UpdateNotices, AFoundUpdateShowsTheNoticeAndItsClickStartsTheUsersCheck) {
    std::string why;
    // `why` receives the reason when the double cannot start, and the assertion prints it.
    auto server = testing::NotificationServerDouble::start(false, &why);
    ASSERT_TRUE(server) << why;
    auto center = std::make_shared<LiveUserNotificationCenterClient>(server->connection());
    int shown = 0;
    // The router's callback only counts, so the click at the end can be checked as `shown == 1`.
    LiveUpdateNotificationCenterClient routing(center);
    routing.registerRouting(std::make_shared<UpdateNotificationRouter>(installableCategoryIdentifier(AppDetails::idString()),
                                                                       [&] { ++shown; }),
                            makeUpdateNotificationCategories(AppDetails::idString()));
    std::optional<std::expected<bool, UserNotificationError>> granted;
    routing.requestAuthorization([&](auto answer) { granted = answer; });
    // The authorization answer comes back through the event loop; without this wait the notice
    // could be sent before permission is settled.
    ASSERT_TRUE(processEventsUntil([&] { return granted.has_value(); }));
    EXPECT_EQ(*granted, true);

    auto adapter = UpdateNotificationAdapter::make({
        .appIdentifier = AppDetails::idString(),
        .deliveryPolicy = UpdateNotificationDeliveryPolicy::oncePerCalendarDay,
        .calendar = VestibarCalendar::autoupdatingCurrent(),
        .now = [] { return std::chrono::system_clock::now(); },
        .store = std::make_shared<UserDefaultsNotificationStore>(std::make_shared<FakeUserDefaults>(), "updates"),
        .notificationCenter = center,
        .content = makeUpdateNotificationContent,
    });
    bool handled = false;
    // The outcome must be truthy, and `handled` lets the next line wait until the adapter has
    // answered.
    adapter->handle(UpdateServiceEvent::scheduledUpdateFound(release("2100", "2.1")), [&](auto outcome) {
        EXPECT_TRUE(outcome);
        handled = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return handled; }));

    const auto seen = server->calls();
    ASSERT_EQ(seen["calls"].size(), 1u);
    const auto& notify = seen["calls"][0];
    EXPECT_EQ(notify["summary"], "Update available");
    EXPECT_EQ(notify["body"], "Navorel 2.1 is ready to install.");
    // Actions are recorded as alternating identifier and label: the default action with an empty
    // label for a click on the notice itself, then the category's Install Update button.
    EXPECT_EQ(notify["actions"], (nlohmann::json{"default", "", "vestibar.update.show", "Install Update"}));

    // Clicks the default action of the recorded notice by the id the server gave it.
    server->click(notify["id"].get<unsigned>(), "default");
    EXPECT_TRUE(processEventsUntil([&] { return shown == 1; })) << "the click reaches the router";
}

} // namespace
} // namespace navorel
