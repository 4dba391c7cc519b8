#pragma once

#include "VestibarNotifications/UpdateNotice.h"

#include <expected>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace navorel {

// Why the notification service did not take a notice or a request.
struct UserNotificationError {
    enum class Code {
        serviceUnavailable, // no notification server answers on the session bus
        refused,            // the server answered with an error
    };
    Code code;
    std::string message; // the service's own text

    bool operator==(const UserNotificationError&) const = default;
};

// The update library's way to the desktop's notifications. Completions run
// on the main executor; the operations are called there too.
class UserNotificationCenterClient {
public:
    using AddCompletion = std::function<void(std::expected<void, UserNotificationError>)>;
    using IdentifiersCompletion = std::function<void(std::set<std::string>)>;

    virtual ~UserNotificationCenterClient() = default;

    // Shows the notice at once; an identifier already showing is replaced.
    virtual void add(const UpdateNotificationRequest& request, AddCompletion completion) = 0;
    // The identifiers of the notices showing.
    virtual void deliveredIdentifiers(IdentifiersCompletion completion) = 0;
    // The identifiers of notices waiting to show.
    virtual void pendingIdentifiers(IdentifiersCompletion completion) = 0;
    // Unknown identifiers are ignored; nothing is reported back.
    virtual void removeDelivered(const std::set<std::string>& identifiers) = 0;
    virtual void removePending(const std::set<std::string>& identifiers) = 0;
};

// The process's notification centre: the desktop notification service on
// the session bus, or a centre in memory in tests.
struct UserNotificationCenterClientKey {
    using Value = std::shared_ptr<UserNotificationCenterClient>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
