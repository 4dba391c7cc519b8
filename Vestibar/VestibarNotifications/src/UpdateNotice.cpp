/*
 * Maps notice kinds to and from their raw names, and builds a notice identifier from the app
 * identifier, the update infix, the kind, a dot and the release version, with nothing trimmed or
 * escaped.
 */
#include "VestibarNotifications/UpdateNotice.h"

namespace navorel {

std::string_view rawValue(UpdateNotice::Kind kind) {
    switch (kind) {
    case UpdateNotice::Kind::installable: return "installable";
    }
    return "installable";
}

// Only the exact, case-sensitive name matches, so "Installable" and the empty string give no kind.
std::optional<UpdateNotice::Kind> noticeKind(std::string_view raw) {
    if (raw == "installable") return UpdateNotice::Kind::installable;
    return std::nullopt;
}

std::string updateNoticePrefix(std::string_view appIdentifier) {
    std::string prefix(appIdentifier);
    prefix += updateNoticeInfix;
    return prefix;
}

// For example, app "A" with version "1.0" gives "A.vestibar.update.installable.1.0".
std::string UpdateNotice::identifier(std::string_view appIdentifier) const {
    auto result = updateNoticePrefix(appIdentifier);
    result += rawValue(kind_);
    result += '.';
    result += release_.version;
    return result;
}

} // namespace navorel
