/*
 * Speaks the desktop notification protocol over a Qt D-Bus connection. All mutable data sits in a
 * shared State: the connection, the QObject that receives server signals, the map from our notice
 * identifiers to server ids, and the categories, handler and desktop entry set by the owner. add
 * first asks GetCapabilities, then notify sends Notify and records the returned id, while
 * removeDelivered sends CloseNotification. The ActionInvoked and NotificationClosed signals look
 * entries up by server id, either to report clicks or to drop closed notices. Callbacks hold the
 * state only weakly.
 */
#include "VestibarNotifications/LiveUserNotificationCenterClient.h"

#include "DesktopNotificationSignals.h"
#include "VestibarNotifications/FakeUserNotificationCenterClient.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace navorel {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// Passes the length explicitly, so the view does not need a terminating null.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Errors that mean nobody answered become serviceUnavailable and keep only the message. Every
// other error type becomes refused, and its text is prefixed with the D-Bus error name, as in
// "name: message".
UserNotificationError errorFrom(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return {UserNotificationError::Code::serviceUnavailable, error.message().toStdString()};
    default:
        return {UserNotificationError::Code::refused,
                (error.name() + QStringLiteral(": ") + error.message()).toStdString()};
    }
}

UserNotificationError notConnected() {
    return {UserNotificationError::Code::serviceUnavailable, "No session bus is reachable."};
}

} // namespace

// Watchers and the signal receiver are parented to receiver, which lives inside this struct, so
// destroying the state also deletes any pending watchers.
struct LiveUserNotificationCenterClient::State {
    struct Shown {
        // The id the server assigned. Zero is the protocol's "no notice to replace" value and
        // stays here only until the Notify reply fills it in.
        uint id = 0;
        std::string categoryIdentifier;
        std::map<std::string, std::string> userInfo;
    };

    explicit State(const QDBusConnection& connection) : connection(connection) {}

    // Scans linearly, because the map is keyed by our identifier rather than the server id. It
    // returns shown.end() when no entry has that id, for example for another application's notice.
    std::map<std::string, Shown>::iterator findByID(uint id) {
        return std::find_if(shown.begin(), shown.end(), [id](const auto& entry) { return entry.second.id == id; });
    }

    QDBusConnection connection;
    DesktopNotificationSignals receiver;
    // Keyed by request identifier. An entry is added only after Notify succeeds and is removed by
    // a close signal or by removeDelivered.
    std::map<std::string, Shown> shown;
    std::vector<NotificationCategory> categories;
    ResponseHandler responseHandler;
    std::string desktopEntry;
};

std::shared_ptr<LiveUserNotificationCenterClient> LiveUserNotificationCenterClient::current() {
    // A function-local static, so one client exists per process, created on the first call and
    // kept until exit.
    static auto client = std::make_shared<LiveUserNotificationCenterClient>(QDBusConnection::sessionBus());
    return client;
}

UserNotificationCenterClientKey::Value UserNotificationCenterClientKey::liveValue() {
    return LiveUserNotificationCenterClient::current();
}

UserNotificationCenterClientKey::Value UserNotificationCenterClientKey::testValue() {
    return std::make_shared<FakeUserNotificationCenterClient>();
}

LiveUserNotificationCenterClient::LiveUserNotificationCenterClient(const QDBusConnection& connection)
    : state_(std::make_shared<State>(connection)) {
    // Captured weakly, because the receiver belongs to the state: a strong capture would keep the
    // state alive through its own member.
    std::weak_ptr<State> weak = state_;
    state_->receiver.onClosed = [weak](uint id) {
        auto state = weak.lock();
        if (!state) return;
        // Closing by the user, by expiry or through CloseNotification all drop the entry, so
        // deliveredIdentifiers stops listing it.
        if (auto entry = state->findByID(id); entry != state->shown.end()) state->shown.erase(entry);
    };
    state_->receiver.onActionInvoked = [weak](uint id, const QString& actionKey) {
        auto state = weak.lock();
        if (!state) return;
        auto entry = state->findByID(id);
        // Notices of other applications share the server and its signals.
        if (entry == state->shown.end() || !state->responseHandler) return;
        // The response is built from what was stored at posting time, so the category and user
        // info come from this client rather than from the server.
        state->responseHandler(NotificationResponse{entry->first, actionKey.toStdString(),
                                                    entry->second.categoryIdentifier, entry->second.userInfo});
    };
    // Without a connection, no signals are subscribed, and add and requestAuthorization fail at
    // once with notConnected.
    if (!state_->connection.isConnected()) return;
    state_->connection.connect(service, path, interface, QStringLiteral("ActionInvoked"), &state_->receiver,
                               SLOT(actionInvoked(uint, QString)));
    state_->connection.connect(service, path, interface, QStringLiteral("NotificationClosed"), &state_->receiver,
                               SLOT(notificationClosed(uint, uint)));
}

LiveUserNotificationCenterClient::~LiveUserNotificationCenterClient() {
    // Unsubscribes only when the constructor could have subscribed.
    if (state_->connection.isConnected()) {
        state_->connection.disconnect(service, path, interface, QStringLiteral("ActionInvoked"), &state_->receiver,
                                      SLOT(actionInvoked(uint, QString)));
        state_->connection.disconnect(service, path, interface, QStringLiteral("NotificationClosed"), &state_->receiver,
                                      SLOT(notificationClosed(uint, uint)));
    }
}

// The server is asked what it can show before every notice: a server that
// speaks markup in bodies reads ours as markup, so the texts, which carry
// what the update feed says, are escaped for it; any other server shows
// them as they are.
void LiveUserNotificationCenterClient::add(const UpdateNotificationRequest& request, AddCompletion completion) {
    // This failure calls the completion synchronously, whereas every other outcome arrives later
    // from the event loop.
    if (!state_->connection.isConnected()) return completion(std::unexpected(notConnected()));
    auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    // The watcher is freed by deleteLater once it finishes, or earlier with the receiver that
    // parents it.
    auto* watcher = new QDBusPendingCallWatcher(state_->connection.asyncCall(message), &state_->receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [weak = std::weak_ptr<State>(state_), request, completion = std::move(completion)](
                         QDBusPendingCallWatcher* call) mutable {
                         call->deleteLater();
                         QDBusPendingReply<QStringList> reply = *call;
                         if (reply.isError()) return completion(std::unexpected(errorFrom(reply.error())));
                         auto state = weak.lock();
                         // The error check above does not need the state, so a failed call is
                         // reported even after the client is gone. A success without state is
                         // reported as notConnected.
                         if (!state) return completion(std::unexpected(notConnected()));
                         // Each notice therefore costs two round trips: GetCapabilities, then
                         // Notify.
                         notify(state, request, reply.value().contains(QStringLiteral("body-markup")),
                                std::move(completion));
                     });
}

void LiveUserNotificationCenterClient::notify(const std::shared_ptr<State>& state, const UpdateNotificationRequest& request,
                                              bool bodyIsMarkup, AddCompletion completion) {
    const auto& content = request.content;
    // The protocol's actions are a flat list of key and label pairs. The first pair makes a click
    // on the notice body arrive as "default". A category that is not registered adds no buttons.
    QStringList actions{qText(NotificationResponse::defaultActionIdentifier), QString()};
    auto category = std::find_if(state->categories.begin(), state->categories.end(),
                                 [&](const auto& candidate) { return candidate.identifier == content.categoryIdentifier; });
    if (category != state->categories.end())
        for (const auto& action : category->actions) actions << qText(action.identifier) << qText(action.title);
    // The service has no second line of its own: a subtitle leads the body.
    QString body = qText(content.body);
    // An empty subtitle is skipped. For example, subtitle "2.0" and body "Fixes" become
    // "2.0\nFixes".
    if (content.subtitle && !content.subtitle->empty()) body = qText(*content.subtitle) + QLatin1Char('\n') + body;
    // Escaping happens after joining, so the subtitle is escaped too while the separating newline
    // is kept.
    if (bodyIsMarkup) body = body.toHtmlEscaped();
    uint replaces = 0;
    // An identifier that is already showing passes its server id as replaces_id, so the server
    // updates that notice in place instead of adding a second one.
    if (auto shown = state->shown.find(request.identifier); shown != state->shown.end()) replaces = shown->second.id;
    QString appName = QCoreApplication::applicationName();

    auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!state->desktopEntry.empty()) hints.insert(QStringLiteral("desktop-entry"), qText(state->desktopEntry));
    // The arguments follow Notify's order: app name, replaces_id, an empty icon, summary, body,
    // actions, hints, and an expiry of -1, which leaves the timeout to the server.
    message << appName << replaces << QString() << qText(content.title) << body << actions << hints << -1;

    // Records the notice kind and release version, so a later click can hand them to the response
    // handler. The id is filled in from the reply.
    State::Shown shown{0, content.categoryIdentifier,
                       {{std::string(noticeTypeUserInfoKey), std::string(rawValue(request.notice.kind()))},
                        {std::string(releaseVersionUserInfoKey), request.notice.release().version}}};
    auto* watcher = new QDBusPendingCallWatcher(state->connection.asyncCall(message), &state->receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [weak = std::weak_ptr<State>(state), identifier = request.identifier, shown = std::move(shown),
                      completion = std::move(completion)](QDBusPendingCallWatcher* call) mutable {
                         call->deleteLater();
                         QDBusPendingReply<uint> reply = *call;
                         if (reply.isError()) return completion(std::unexpected(errorFrom(reply.error())));
                         // When the client is gone, the notice is not recorded, but the completion
                         // still reports success, because the server did take it.
                         if (auto state = weak.lock()) {
                             shown.id = reply.value();
                             // Overwrites any earlier entry for the same identifier with the new
                             // server id.
                             state->shown[identifier] = std::move(shown);
                         }
                         completion({});
                     });
}

// Answers synchronously from local tracking without asking the server, so it lists only notices
// this client posted and has not seen closed.
void LiveUserNotificationCenterClient::deliveredIdentifiers(IdentifiersCompletion completion) {
    std::set<std::string> identifiers;
    for (const auto& entry : state_->shown) identifiers.insert(entry.first);
    completion(std::move(identifiers));
}

// Always empty, because the server shows each notice as soon as it takes it.
void LiveUserNotificationCenterClient::pendingIdentifiers(IdentifiersCompletion completion) { completion({}); }

void LiveUserNotificationCenterClient::removeDelivered(const std::set<std::string>& identifiers) {
    for (const auto& identifier : identifiers) {
        auto shown = state_->shown.find(identifier);
        if (shown == state_->shown.end()) continue;
        auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("CloseNotification"));
        message << shown->second.id;
        // The call's reply and errors are ignored, and the entry is dropped locally at once. A
        // later NotificationClosed for that id therefore finds nothing.
        state_->connection.asyncCall(message);
        state_->shown.erase(shown);
    }
}

// Does nothing, since this client never has pending notices.
void LiveUserNotificationCenterClient::removePending(const std::set<std::string>&) {}

void LiveUserNotificationCenterClient::setCategories(std::vector<NotificationCategory> categories) {
    // Affects only notices posted afterwards; notices already showing keep the buttons they were
    // sent with.
    state_->categories = std::move(categories);
}

void LiveUserNotificationCenterClient::setDesktopEntry(std::string desktopEntry) {
    state_->desktopEntry = std::move(desktopEntry);
}

void LiveUserNotificationCenterClient::setResponseHandler(ResponseHandler handler) {
    state_->responseHandler = std::move(handler);
}

void LiveUserNotificationCenterClient::requestAuthorization(AuthorizationCompletion completion) {
    if (!state_->connection.isConnected()) return completion(std::unexpected(notConnected()));
    auto message = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(state_->connection.asyncCall(message), &state_->receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [completion = std::move(completion)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         QDBusPendingReply<QStringList> reply = *call;
                         if (reply.isError()) return completion(std::unexpected(errorFrom(reply.error())));
                         // An error reports the error. Otherwise the result is true only when the
                         // server lists the "body" capability.
                         completion(reply.value().contains(QStringLiteral("body")));
                     });
}

} // namespace navorel
