#pragma once

#include "Vestibar/UpdateRelease.h"

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// What an update notice announces.
class UpdateNotice {
public:
    enum class Kind { installable };

    static UpdateNotice installable(UpdateRelease release) { return UpdateNotice(Kind::installable, std::move(release)); }

    Kind kind() const { return kind_; }
    const UpdateRelease& release() const { return release_; }

    // The identifier the notice is posted, found again and withdrawn under:
    // the pieces joined as they are, no escaping or trimming.
    std::string identifier(std::string_view appIdentifier) const;

    bool operator==(const UpdateNotice&) const = default;

private:
    UpdateNotice(Kind kind, UpdateRelease release) : kind_(kind), release_(std::move(release)) {}
    Kind kind_;
    UpdateRelease release_;
};

std::string_view rawValue(UpdateNotice::Kind kind);
// Exactly "installable"; any other text, whatever its case, is no kind.
std::optional<UpdateNotice::Kind> noticeKind(std::string_view rawValue);

// Every update notice's identifier begins with the app identifier and this.
inline constexpr std::string_view updateNoticeInfix = ".vestibar.update.";
std::string updateNoticePrefix(std::string_view appIdentifier);

// User-info keys that a posted notice carries and the routing reads back.
inline constexpr std::string_view noticeTypeUserInfoKey = "vestibarNoticeType";
inline constexpr std::string_view releaseVersionUserInfoKey = "vestibarReleaseVersion";

// The visible part of a notice.
struct NotificationContent {
    std::string title;
    std::optional<std::string> subtitle;
    std::string body;
    std::string categoryIdentifier;

    bool operator==(const NotificationContent&) const = default;
};

// One notice to post.
struct UpdateNotificationRequest {
    std::string identifier;
    NotificationContent content;
    UpdateNotice notice;

    bool operator==(const UpdateNotificationRequest&) const = default;
};

struct UpdateNotificationAction {
    // Opens the update for installation.
    static constexpr std::string_view showUpdate = "vestibar.update.show";
};

} // namespace navorel
