#pragma once

#include "VestibarNotifications/UserNotificationCenterClient.h"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDBusConnection;

namespace navorel {

// A notice's button, and the set of buttons every notice of one category shows.
struct NotificationAction {
    std::string identifier;
    std::string title;
    bool operator==(const NotificationAction&) const = default;
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> actions;
    bool operator==(const NotificationCategory&) const = default;
};

// The user clicked a notice of ours or one of its buttons.
struct NotificationResponse {
    // Clicking the notice itself.
    static constexpr std::string_view defaultActionIdentifier = "default";

    std::string identifier;
    std::string actionIdentifier;
    std::string categoryIdentifier;
    std::map<std::string, std::string> userInfo;
};

// The desktop notification service (org.freedesktop.Notifications) on a
// session bus. The service has no queue of its own, so a notice is delivered
// when the server takes it and nothing is ever pending; which notices show is
// tracked from the server's answers and its NotificationClosed signals. Used
// on the Qt main thread, whose event loop runs the completions.
class LiveUserNotificationCenterClient final : public UserNotificationCenterClient {
public:
    using ResponseHandler = std::function<void(const NotificationResponse&)>;
    using AuthorizationCompletion = std::function<void(std::expected<bool, UserNotificationError>)>;

    // The client of the process's session bus.
    static std::shared_ptr<LiveUserNotificationCenterClient> current();
    // A client of a given bus connection.
    explicit LiveUserNotificationCenterClient(const QDBusConnection& connection);
    ~LiveUserNotificationCenterClient() override;

    void add(const UpdateNotificationRequest& request, AddCompletion completion) override;
    void deliveredIdentifiers(IdentifiersCompletion completion) override;
    void pendingIdentifiers(IdentifiersCompletion completion) override;
    void removeDelivered(const std::set<std::string>& identifiers) override;
    void removePending(const std::set<std::string>& identifiers) override;

    // Notices of a category show its buttons; a later call replaces all.
    void setCategories(std::vector<NotificationCategory> categories);
    // Receives the user's clicks on notices this client posted.
    void setResponseHandler(ResponseHandler handler);
    // The desktop entry (its id, without ".desktop") that notices name as
    // their sender. A server that opens the sender of a clicked notice, as
    // desktop shells do when the application has quit, starts this entry.
    void setDesktopEntry(std::string desktopEntry);
    // Notices may be shown when a server answers; its capabilities decide
    // whether they are: a server that has no "body" cannot show one.
    void requestAuthorization(AuthorizationCompletion completion);

    class Listener;

private:
    struct State;
    static void notify(const std::shared_ptr<State>& state, const UpdateNotificationRequest& request, bool bodyIsMarkup,
                       AddCompletion completion);
    std::shared_ptr<State> state_;
};

} // namespace navorel
