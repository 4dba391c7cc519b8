#include "VestibarNotifications/UpdateNotificationAdapter.h"

#include "VestibarNotifications/FakeUserNotificationCenterClient.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

using namespace std::chrono;

// Table-driven tests of the update notification adapter, using an in-memory store and a fake
// notification centre that logs each call. Each scenario sets a policy, a starting record and the
// notices already delivered. Its steps then set the clock, make add or save fail, or relaunch the
// adapter, and the test checks the call log, the final record and the delivered set. The fakes
// answer synchronously, so each handle call's completion has already run when the call returns.
class MemoryNotificationStore final : public NotificationStore {
public:
    NotificationDeliveryRecord load() override { return record; }
    // When saveFails is set, the save reports an error and leaves the record as it was.
    std::expected<void, NotificationStoreError> save(const NotificationDeliveryRecord& next) override {
        if (saveFails) return std::unexpected(NotificationStoreError{"disk full"});
        record = next;
        return {};
    }
    NotificationDeliveryRecord record;
    bool saveFails = false;
};

// The adapter's days begin at midnight two hours east of UTC.
const auto calendar = VestibarCalendar::fixed(hours(2));
// 2026-03-10 12:00 UTC, 14:00 local.
const sys_seconds noonDay1{seconds(1773144000)};
// Start of the local day: local midnight at UTC+2 on the 10th, which is 22:00 UTC on the 9th.
const VestibarDate day1 = calendar.startOfDay(noonDay1);
// The following local day, reached from noon UTC on the 11th.
const VestibarDate day2 = calendar.startOfDay(noonDay1 + hours(24));

UpdateRelease release(const std::string& version) {
    UpdateRelease result;
    result.id = {"item-" + version};
    result.version = version;
    result.displayVersion = "Display " + version;
    return result;
}

// Scenarios fill these fields by position, so {t, e, true, false, false, true} is a step whose add
// fails and which expects a failure.
struct Step {
    VestibarDate at;
    UpdateServiceEvent event;
    bool addFails = false;
    bool saveFails = false;
    bool relaunch = false; // a new adapter over the same store and centre, as after a restart
    bool expectFailure = false;
};

// Log entries are the call name followed by the identifiers separated by spaces; a removal with
// nothing to remove logs the bare name.
struct Scenario {
    const char* name;
    UpdateNotificationDeliveryPolicy policy;
    NotificationDeliveryRecord initialRecord;
    std::set<std::string> initiallyDelivered;
    std::vector<Step> steps;
    std::vector<std::string> expectedLog;
    NotificationDeliveryRecord expectedRecord;
    std::set<std::string> expectedDelivered;
};

UpdateServiceEvent found(const std::string& version) { return UpdateServiceEvent::scheduledUpdateFound(release(version)); }
// Attention names the release only by its ID, "item-" followed by the version.
UpdateServiceEvent attention(const std::string& version) { return UpdateServiceEvent::attentionReceived(release(version).id); }

constexpr auto daily = UpdateNotificationDeliveryPolicy::oncePerCalendarDay;
constexpr auto once = UpdateNotificationDeliveryPolicy::oncePerRelease;
const std::string id20 = "A.vestibar.update.installable.2.0";
const std::string id21 = "A.vestibar.update.installable.2.1";

// Day cases: noonDay1 plus 10 hours 1 minute is 22:01 UTC, which is 00:01 local on the next day,
// so 2.0 posts again and the record moves to day2. A stored day2 while today is day1 still posts,
// because only an equal day blocks delivery. Once-per-release ignores the day.
TEST(UpdateNotificationAdapter, PostsAndWithdrawsNoticesAsTheDayAndVersionRequire) {
    // Withdrawal cases: a new version removes every identifier under "A.vestibar.update.",
    // including "A.vestibar.update.x" but not "A.other". A failed save starts from 1.9, so removal
    // comes first, then the add, and then the new notice is withdrawn while the 1.9 record stays.
    // After a relaunch, "B." notices are not matched.
    const Scenario scenarios[] = {
        {"first finding posts once", daily, {}, {}, {{noonDay1, found("2.0")}},
         {"add " + id20}, {"2.0", day1}, {id20}},
        {"same day posts nothing more", daily, {}, {}, {{noonDay1, found("2.0")}, {noonDay1 + hours(8), found("2.0")}},
         {"add " + id20}, {"2.0", day1}, {id20}},
        {"next local day posts again", daily, {}, {}, {{noonDay1, found("2.0")}, {noonDay1 + hours(10) + minutes(1), found("2.0")}},
         {"add " + id20, "add " + id20}, {"2.0", day2}, {id20}},
        {"once per release never repeats", once, {}, {}, {{noonDay1, found("2.0")}, {noonDay1 + hours(24), found("2.0")}},
         {"add " + id20}, {"2.0", day1}, {id20}},
        {"a stored day later than today posts", daily, {"2.0", day2}, {}, {{noonDay1, found("2.0")}},
         {"add " + id20}, {"2.0", day1}, {id20}},
        {"a newer version withdraws earlier notices first", daily, {"2.0", day1}, {id20, "A.other", "A.vestibar.update.x"},
         {{noonDay1, found("2.1")}},
         {"removeDelivered A.vestibar.update.installable.2.0 A.vestibar.update.x", "removePending", "add " + id21},
         {"2.1", day1}, {id21, "A.other"}},
        {"a failed add keeps the record and tries again", daily, {}, {},
         {{noonDay1, found("2.0"), true, false, false, true}, {noonDay1, found("2.0")}},
         {"add " + id20, "add " + id20}, {"2.0", day1}, {id20}},
        {"a failed save withdraws the notice", daily, {"1.9", day1}, {},
         {{noonDay1, found("2.0"), false, true, false, true}},
         {"removeDelivered", "removePending", "add " + id20, "removeDelivered " + id20, "removePending " + id20},
         {"1.9", day1}, {}},
        {"attention withdraws what this run posted", daily, {}, {"A.other"}, {{noonDay1, found("2.0")}, {noonDay1, attention("2.0")}},
         {"add " + id20, "removeDelivered " + id20, "removePending"}, {"2.0", day1}, {"A.other"}},
        {"after a relaunch the recorded version finds the notice", daily, {"2.0", day1}, {id20, "B.vestibar.update.installable.2.0"},
         {{noonDay1, attention("2.0"), false, false, true}},
         {"removeDelivered " + id20, "removePending"}, {"2.0", day1}, {"B.vestibar.update.installable.2.0"}},
        {"after a relaunch with no recorded version nothing is withdrawn", daily, {}, {id20},
         {{noonDay1, attention("2.0"), false, false, true}}, {"removeDelivered", "removePending"}, {}, {id20}},
        {"attention to another release still withdraws the recorded version", daily, {"2.0", day1}, {id20, id21},
         {{noonDay1, attention("1.0")}}, {"removeDelivered " + id20, "removePending"}, {"2.0", day1}, {id21}},
        {"session end withdraws every update notice", daily, {"2.0", day1}, {id20, id21, "A.other"},
         {{noonDay1, UpdateServiceEvent::sessionFinished()}},
         {"removeDelivered " + id20 + " " + id21, "removePending"}, {"2.0", day1}, {"A.other"}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        auto store = std::make_shared<MemoryNotificationStore>();
        store->record = scenario.initialRecord;
        auto center = std::make_shared<FakeUserNotificationCenterClient>();
        center->delivered = scenario.initiallyDelivered;
        VestibarDate now = noonDay1;
        // Every adapter made here shares the store, the centre and the clock variable, so a
        // relaunch loses only the identifiers that run posted.
        auto makeAdapter = [&] {
            return UpdateNotificationAdapter::make({"A", scenario.policy, calendar, [&now] { return now; }, store, center,
                                                    [](const UpdateNotice& notice) {
                                                        return NotificationContent{"T", std::nullopt,
                                                                                   notice.release().displayVersion, "C"};
                                                    }});
        };
        auto adapter = makeAdapter();
        for (const auto& step : scenario.steps) {
            // The relaunch happens before the clock is set for the step.
            if (step.relaunch) adapter = makeAdapter();
            now = step.at;
            center->addFailure = step.addFails ? std::optional(UserNotificationError{UserNotificationError::Code::refused, "no"})
                                               : std::nullopt;
            store->saveFails = step.saveFails;
            std::optional<std::expected<void, UpdateNotificationFailure>> result;
            adapter->handle(step.event, [&](auto outcome) { result = std::move(outcome); });
            // The fakes answer synchronously, so the completion must already have run.
            ASSERT_TRUE(result.has_value()) << "the completion ran";
            EXPECT_EQ(!result->has_value(), step.expectFailure);
        }
        EXPECT_EQ(center->log, scenario.expectedLog);
        EXPECT_EQ(store->record, scenario.expectedRecord);
        EXPECT_EQ(center->delivered, scenario.expectedDelivered);
    }
}

TEST(UpdateNotificationAdapter, AvailabilityWithdrawsAllOnlyWhenNothingIsOnOffer) {
    const std::pair<UpdateAvailability, bool> cases[] = {
        {UpdateAvailability::upToDate(noonDay1), true},
        {UpdateAvailability::failed(UpdateCheckFailure::unavailable), true},
        {UpdateAvailability::disabled(), true},
        {UpdateAvailability::checking(UpdateCheckOrigin::scheduled), false},
        {UpdateAvailability::installable(release("2.0")), false},
        {UpdateAvailability::unknown(), false},
    };
    for (const auto& [availability, withdraws] : cases) {
        auto store = std::make_shared<MemoryNotificationStore>();
        store->record = {"2.0", day1};
        auto center = std::make_shared<FakeUserNotificationCenterClient>();
        center->delivered = {id20};
        auto adapter = UpdateNotificationAdapter::make(
            {"A", daily, calendar, [] { return VestibarDate(noonDay1); }, store, center,
             [](const UpdateNotice&) { return NotificationContent{}; }});
        bool done = false;
        adapter->handle(UpdateServiceEvent::availabilityChanged(availability), [&](auto) { done = true; });
        EXPECT_TRUE(done);
        // On failure, the variant index shows which availability case was involved.
        EXPECT_EQ(center->delivered.empty(), withdraws) << availability.value.index();
        EXPECT_EQ(store->record, (NotificationDeliveryRecord{"2.0", day1})) << "withdrawal keeps the record";
    }
}

} // namespace
} // namespace navorel
