#pragma once

#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"

#include <QDBusConnection>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace navorel::testing {

// A private session bus with the test notification server on it
// (tests/fixtures/notification_server.py), and a connection of the test to
// that bus. `refusing` makes the server fail every notice; `speaksMarkup`
// makes it say that it reads markup in bodies.
class NotificationServerDouble {
public:
    // None, with `why`, when the bus or the server cannot be started here.
    static std::unique_ptr<NotificationServerDouble> start(bool refusing, std::string* why, bool speaksMarkup = false);
    // Only the bus: no server answers for notifications.
    static std::unique_ptr<NotificationServerDouble> startWithoutServer(std::string* why);
    ~NotificationServerDouble();

    const QDBusConnection& connection() const { return *connection_; }
    // {"calls": [...], "showing": [ids]} as the server saw them.
    nlohmann::json calls() const;
    // The user clicks notice `id`, or its button `actionKey`.
    void click(unsigned id, const std::string& actionKey) const;

private:
    NotificationServerDouble() = default;
    std::unique_ptr<AccessibilityDesktop> desktop_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<QDBusConnection> connection_;
    QString connectionName_;
};

} // namespace navorel::testing
