/*
 * Stores a notification delivery record (the last notified version and the day of the last
 * delivery) as a compact JSON object, kept as raw bytes under one key in a user defaults store.
 * Dates are written as fractional seconds counted from the reference instant. Fields with no value
 * are left out on write. On read, a missing or null field stays empty, while malformed text, a
 * non-object or a field of the wrong type gives the initial record instead of an error.
 */
#include "VestibarNotifications/NotificationStore.h"

#include "BoundedJSON/BoundedJSON.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace navorel {

namespace {

// 2001-01-01 00:00:00 UTC, the instant stored days count from.
constexpr std::chrono::sys_seconds referenceDate{std::chrono::seconds(978307200)};

// Fractional seconds keep sub-second precision: the reference instant plus 30 minutes and 500 ms
// gives 1800.5.
double secondsSinceReference(VestibarDate date) {
    return std::chrono::duration<double>(date - referenceDate).count();
}

// Rounds to nanoseconds before casting to the date's own duration, so that 1800.5 reads back as
// the same instant that was written.
VestibarDate dateFromReference(double seconds) {
    return std::chrono::time_point_cast<VestibarDate::duration>(
        referenceDate + std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

} // namespace

std::string encodeDeliveryRecord(const NotificationDeliveryRecord& record) {
    auto object = nlohmann::json::object();
    if (record.notifiedVersion) object["notifiedVersion"] = *record.notifiedVersion;
    if (record.lastDeliveryDay) object["lastDeliveryDay"] = secondsSinceReference(*record.lastDeliveryDay);
    return object.dump();
}

// A field that is present but has the wrong type rejects the whole record, not just that field.
std::optional<NotificationDeliveryRecord> decodeDeliveryRecord(std::string_view text) {
    auto json = parseBoundedJSON(text);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    NotificationDeliveryRecord record;
    if (auto found = json.find("notifiedVersion"); found != json.end() && !found->is_null()) {
        if (!found->is_string()) return std::nullopt;
        record.notifiedVersion = found->get<std::string>();
    }
    if (auto found = json.find("lastDeliveryDay"); found != json.end() && !found->is_null()) {
        if (!found->is_number()) return std::nullopt;
        record.lastDeliveryDay = dateFromReference(found->get<double>());
    }
    return record;
}

NotificationDeliveryRecord UserDefaultsNotificationStore::load() {
    auto data = defaults_->data(key_);
    if (!data) return NotificationDeliveryRecord::initial();
    // Views the stored bytes in place as text; if decoding fails, the initial record is used.
    auto record = decodeDeliveryRecord(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
    return record.value_or(NotificationDeliveryRecord::initial());
}

// The body shown always reports success once the encoded bytes are handed to setData.
std::expected<void, NotificationStoreError> UserDefaultsNotificationStore::save(const NotificationDeliveryRecord& record) {
    const auto text = encodeDeliveryRecord(record);
    defaults_->setData(key_, DefaultsData(text.begin(), text.end()));
    return {};
}

} // namespace navorel
