/*
 * Sets up a test double for the desktop notification service. startWithoutServer brings up an
 * AccessibilityDesktop and opens a private, uniquely named D-Bus connection to that desktop's
 * session bus. start adds a Python notification server, launched as a child process in the
 * desktop's environment, and waits until the bus reports the notification service name. calls and
 * click then reach that server through a test-only interface on the same object path. The
 * destructor stops the server before it drops and disconnects the named connection.
 */
#include "support/NotificationServerDouble.h"

#include "QtTestSupport/QtTestApplication.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <atomic>
#include <cstdio>

namespace navorel::testing {

namespace {

// The standard notification service name and object path, plus the test interface that calls and
// click address on that path.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString testInterface = QStringLiteral("org.navorel.test.NotificationServer");

} // namespace

std::unique_ptr<NotificationServerDouble> NotificationServerDouble::startWithoutServer(std::string* why) {
    ensureQtApplication();
    std::unique_ptr<NotificationServerDouble> double_(new NotificationServerDouble);
    double_->desktop_ = AccessibilityDesktop::start(why);
    if (!double_->desktop_) return nullptr;
    // The process-wide counter gives each double its own connection name, e.g. notification-test-1
    // and then notification-test-2. Qt returns an existing connection when a name is reused, so a
    // second double would otherwise share the first one's connection.
    static std::atomic_int counter = 0;
    double_->connectionName_ = QStringLiteral("notification-test-%1").arg(++counter);
    double_->connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
        QString::fromStdString(double_->desktop_->sessionBusAddress()), double_->connectionName_));
    // On failure the double is destroyed on return, taking its desktop with it, and the caller
    // gets null with a reason.
    if (!double_->connection_->isConnected()) {
        if (why) *why = "the test cannot connect to its session bus";
        return nullptr;
    }
    return double_;
}

std::unique_ptr<NotificationServerDouble> NotificationServerDouble::start(bool refusing, std::string* why, bool speaksMarkup) {
    auto double_ = startWithoutServer(why);
    if (!double_) return nullptr;
    std::vector<std::string> arguments{"/usr/bin/python3", NAVOREL_TEST_SOURCE_DIR "/tests/fixtures/notification_server.py"};
    // The two flags are independent, so a server can refuse notices and also claim markup support.
    if (refusing) arguments.push_back("--refuse");
    if (speaksMarkup) arguments.push_back("--markup");
    double_->server_ = ChildProcess::start(arguments, double_->desktop_->environment());
    auto* bus = double_->connection_->interface();
    // A null child process short-circuits before any waiting. Otherwise the event loop is pumped
    // for up to 20 seconds until the service name is registered.
    if (!double_->server_ ||
        !processEventsUntil([&] { return bus->isServiceRegistered(service).value(); }, std::chrono::seconds(20))) {
        if (why) *why = "the notification server did not appear on the bus (needs python3-dbus and python3-gi)";
        return nullptr;
    }
    return double_;
}

NotificationServerDouble::~NotificationServerDouble() {
    // The order matters: first the server, then the connection object, and only then the named
    // connection in Qt's registry. The name stays empty when the desktop failed to start, and then
    // there is nothing to disconnect.
    server_.reset();
    connection_.reset();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

nlohmann::json NotificationServerDouble::calls() const {
    auto reply = connection_->call(QDBusMessage::createMethodCall(service, path, testInterface, QStringLiteral("Calls")));
    // An error reply, or a reply without arguments, is reported on stderr and yields a JSON null,
    // so callers should check for null before indexing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        std::fprintf(stderr, "Calls failed: %s\n", qPrintable(reply.errorMessage()));
        return nullptr;
    }
    // The first reply argument is JSON text; parse throws if that text is malformed.
    return nlohmann::json::parse(reply.arguments().first().toString().toStdString());
}

void NotificationServerDouble::click(unsigned id, const std::string& actionKey) const {
    auto message = QDBusMessage::createMethodCall(service, path, testInterface, QStringLiteral("Click"));
    // The id goes as an unsigned integer and the key as a string. The call blocks until the reply
    // comes, and any error in it is ignored.
    message << id << QString::fromStdString(actionKey);
    connection_->call(message);
}

} // namespace navorel::testing
