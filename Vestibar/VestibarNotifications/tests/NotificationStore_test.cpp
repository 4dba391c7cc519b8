/*
 * Tests the JSON delivery store and notice identifiers. They check which stored texts load as
 * records and which fall back to the initial record, that loading never rewrites what is stored,
 * and that saving writes compact JSON with the day in seconds since the reference instant. They
 * also check that identifiers and kind names are used exactly as given.
 */
#include "VestibarNotifications/NotificationStore.h"
#include "VestibarNotifications/UpdateNotice.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

using namespace std::chrono;

void storeText(UserDefaults& defaults, const std::string& key, const std::string& text) {
    defaults.setData(key, DefaultsData(text.begin(), text.end()));
}

std::string storedText(const UserDefaults& defaults, const std::string& key) {
    auto data = defaults.data(key);
    return data ? std::string(data->begin(), data->end()) : "<none>";
}

TEST(UserDefaultsNotificationStore, ReadsWhatIsStoredAndAnythingUnreadableAsTheInitialRecord) {
    // One day after the reference instant, stored as 86400.
    const auto day = sys_seconds(seconds(978307200 + 86400));
    struct Case {
        const char* stored;
        NotificationDeliveryRecord expected;
    } cases[] = {
        {nullptr, NotificationDeliveryRecord::initial()},
        {"{}", NotificationDeliveryRecord::initial()},
        {R"({"notifiedVersion":"1.2"})", {"1.2", std::nullopt}},
        {R"({"lastDeliveryDay":86400,"notifiedVersion":"1.2","other":true})", {"1.2", day}},
        {R"({"notifiedVersion":null,"lastDeliveryDay":null})", NotificationDeliveryRecord::initial()},
        {R"({"notifiedVersion":12})", NotificationDeliveryRecord::initial()},
        {R"({"notifiedVersion":"1.2","lastDeliveryDay":"today"})", NotificationDeliveryRecord::initial()},
        {"not json", NotificationDeliveryRecord::initial()},
        {"[]", NotificationDeliveryRecord::initial()},
    };
    // A null pointer means nothing is stored. Unknown keys are ignored and nulls read as absent,
    // while a wrong-typed field, text that is not JSON, or a JSON array gives the initial record.
    for (const auto& c : cases) {
        auto defaults = std::make_shared<FakeUserDefaults>();
        if (c.stored) storeText(*defaults, "updates", c.stored);
        UserDefaultsNotificationStore store(defaults, "updates");
        EXPECT_EQ(store.load(), c.expected) << (c.stored ? c.stored : "nothing stored");
        if (c.stored) {
            EXPECT_EQ(storedText(*defaults, "updates"), c.stored) << "a read never rewrites";
        }
    }
}

TEST(UserDefaultsNotificationStore, TextInPlaceOfDataReadsAsTheInitialRecord) {
    auto defaults = std::make_shared<FakeUserDefaults>();
    // The value is stored as a string rather than as data, and the store reads only data, so this
    // loads as the initial record.
    defaults->set("updates", R"({"notifiedVersion":"1.2"})");
    EXPECT_EQ(UserDefaultsNotificationStore(defaults, "updates").load(), NotificationDeliveryRecord::initial());
}

TEST(UserDefaultsNotificationStore, WritesCompactJSONWithTheDayInSecondsSince2001AndReadsItBack) {
    auto defaults = std::make_shared<FakeUserDefaults>();
    UserDefaultsNotificationStore store(defaults, "updates");

    ASSERT_TRUE(store.save(NotificationDeliveryRecord::initial()));
    // The initial record has no fields, so it encodes as an empty object.
    EXPECT_EQ(storedText(*defaults, "updates"), "{}");

    // 1800.5 seconds after the reference instant; the half second must survive both writing and
    // reading back.
    const NotificationDeliveryRecord record{"1.2", sys_seconds(seconds(978307200 + 1800)) + milliseconds(500)};
    ASSERT_TRUE(store.save(record));
    auto json = nlohmann::json::parse(storedText(*defaults, "updates"));
    EXPECT_EQ(json, (nlohmann::json{{"notifiedVersion", "1.2"}, {"lastDeliveryDay", 1800.5}}));
    EXPECT_EQ(store.load(), record);
}

TEST(UpdateNotice, IdentifierJoinsAppIdentifierKindAndVersionUnchanged) {
    UpdateRelease release;
    release.version = "1.0";
    release.displayVersion = "One";
    EXPECT_EQ(UpdateNotice::installable(release).identifier("A"), "A.vestibar.update.installable.1.0");
    EXPECT_EQ(updateNoticePrefix("A"), "A.vestibar.update.");
    release.version = " 2.0 beta.1";
    // Leading spaces and inner spaces in both the app identifier and the version are kept as
    // written.
    EXPECT_EQ(UpdateNotice::installable(release).identifier("a b"), "a b.vestibar.update.installable. 2.0 beta.1");
}

TEST(UpdateNotice, KindIsReadOnlyFromItsExactRawValue) {
    EXPECT_EQ(noticeKind("installable"), UpdateNotice::Kind::installable);
    EXPECT_EQ(noticeKind("Installable"), std::nullopt);
    EXPECT_EQ(noticeKind(""), std::nullopt);
    // A missing subtitle is not equal to an empty one.
    EXPECT_NE((NotificationContent{"t", std::nullopt, "b", "c"}), (NotificationContent{"t", "", "b", "c"}));
}

} // namespace
} // namespace navorel
