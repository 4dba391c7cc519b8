#pragma once

#include "UserDefaults/UserDefaults.h"
#include "Vestibar/UpdateRelease.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace navorel {

// What was notified last, kept between runs.
struct NotificationDeliveryRecord {
    std::optional<std::string> notifiedVersion;
    // The start of the calendar day on which that notice was posted.
    std::optional<VestibarDate> lastDeliveryDay;

    static NotificationDeliveryRecord initial() { return {}; }

    bool operator==(const NotificationDeliveryRecord&) const = default;
};

// The stored form: a compact JSON object, the day as seconds since
// 2001-01-01 00:00:00 UTC; absent fields are left out, never null.
std::string encodeDeliveryRecord(const NotificationDeliveryRecord& record);
// None for text that is not such an object or has a member of the wrong type.
std::optional<NotificationDeliveryRecord> decodeDeliveryRecord(std::string_view text);

struct NotificationStoreError {
    std::string message;
    bool operator==(const NotificationStoreError&) const = default;
};

// Where the delivery record persists; shared by reference.
class NotificationStore {
public:
    virtual ~NotificationStore() = default;
    // Anything missing or unreadable answers the initial record.
    virtual NotificationDeliveryRecord load() = 0;
    virtual std::expected<void, NotificationStoreError> save(const NotificationDeliveryRecord& record) = 0;
};

// The record as JSON data under one user-defaults key.
class UserDefaultsNotificationStore final : public NotificationStore {
public:
    UserDefaultsNotificationStore(std::shared_ptr<UserDefaults> defaults, std::string key)
        : defaults_(std::move(defaults)), key_(std::move(key)) {}

    NotificationDeliveryRecord load() override;
    std::expected<void, NotificationStoreError> save(const NotificationDeliveryRecord& record) override;

    const std::string& key() const { return key_; }

private:
    std::shared_ptr<UserDefaults> defaults_;
    std::string key_;
};

} // namespace navorel
