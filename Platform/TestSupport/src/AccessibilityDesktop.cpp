/*
 * Builds a private test desktop in a fixed order: an Xvfb server, a runtime folder sized for
 * socket paths, a session dbus-daemon whose address is read back from the file it prints to, then
 * the accessibility bus launcher, each awaited for up to fixtureStartLimit. Once the session bus
 * answers, the object's ScopedEnvironment points this process at the desktop, so later use of the
 * accessibility library lands there. The query methods open a short-lived X or D-Bus connection
 * per call to read or change the root window's AT_SPI_BUS property or to ask the launcher and the
 * accessibility bus.
 */
#include "TestSupport/AccessibilityDesktop.h"

#include "SocketFolders/SocketFolders.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <atspi/atspi.h>
#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace navorel {

namespace {

constexpr const char* busLauncher = "/usr/libexec/at-spi-bus-launcher";

// Empty when the file is missing or not yet written; the start polls this until dbus-daemon has
// printed its address.
std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The X root window's announcement of the accessibility bus, none when there
// is none (or no display).
std::optional<std::string> rootAnnouncement(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return std::nullopt;
    // With only_if_exists True, XInternAtom answers 0 when no client has named AT_SPI_BUS yet, so
    // nothing can have been announced and the atom is not created by looking.
    const Atom property = XInternAtom(connection, "AT_SPI_BUS", True);
    std::optional<std::string> value;
    if (property != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for up to 1024 32-bit units of any type; the value's length is taken from `items`,
        // one per byte for the 8-bit string announceBus writes.
        if (XGetWindowProperty(connection, DefaultRootWindow(connection), property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &items, &after, &data) == Success &&
            data && items > 0) {
            value = std::string(reinterpret_cast<const char*>(data), items);
        }
        // Freed whenever set, even when the reply held no items.
        if (data) XFree(data);
    }
    XCloseDisplay(connection);
    return value;
}

// An EWMH window manager names its check window on the root window, and
// publishes the work area once it has worked it out.
bool hasWindowManager(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    // Starts true and is ANDed with each property, so both must be set and non-empty: a manager
    // that has named its check window but not yet set the work area counts as not ready.
    bool found = true;
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"}) {
        const Atom property = XInternAtom(connection, name, True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = property != 0 &&
                         XGetWindowProperty(connection, DefaultRootWindow(connection), property, 0, 1024, False,
                                            AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
                         data && items > 0;
        if (data) XFree(data);
        found = found && has;
    }
    XCloseDisplay(connection);
    return found;
}

constexpr const char* windowManager = "/usr/bin/openbox";
// A D-Bus call gives up after this long, so a launcher that does not answer yields none rather
// than hanging the test.
constexpr gint busCallMilliseconds = 5000;

// How the errors of a start that did not happen in time end.
const std::string within = " within " + std::to_string(testing::fixtureStartLimit.count()) + " seconds";

// A connection of its own to the bus at `address`; none when it cannot be made.
GDBusConnection* connectTo(const std::string& address) {
    // A connection of its own, authenticated as client and registered with the bus, so it may
    // reach any bus address, not only the session's; the caller unrefs it.
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// The reply of one method call, none when it fails.
GVariant* call(GDBusConnection* bus, const char* service, const char* path, const char* interface, const char* method,
               GVariant* arguments) {
    // The caller unrefs the reply.
    return g_dbus_connection_call_sync(bus, service, path, interface, method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                       busCallMilliseconds, nullptr, nullptr);
}

} // namespace

std::unique_ptr<AccessibilityDesktop> AccessibilityDesktop::start(std::string* why) { return start(800, 600, why); }

std::unique_ptr<AccessibilityDesktop> AccessibilityDesktop::start(int width, int height, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    // Checked before anything starts, so a machine without the launcher fails with an install hint
    // instead of a timeout.
    if (::access(busLauncher, X_OK) != 0) return fail("at-spi-bus-launcher is not installed (scripts/setup installs it)");
    // The accessibility library connects once per process, to the desktop
    // it meets first, and fails on its own once that desktop is gone. A
    // process that has used it gets no further desktop, rather than crash a
    // test binary run whole.
    if (atspi_is_initialized())
        return fail("this process used another desktop's accessibility bus already: run each desktop test in a "
                    "process of its own, as CTest does (one test per --gtest_filter)");
    // The X server comes first, since the launcher announces its bus on the server's root window.
    auto xvfb = XvfbServer::start(width, height);
    if (!xvfb) return fail(xvfb.error());
    // The desktop's runtime folder: the accessibility bus's socket lies in it
    // ("at-spi/bus_<display>"), and the tests' applications keep theirs up to
    // two folders down ("runtime/navorel/actions.sock"). A socket's path must
    // fit in a socket address.
    const auto made =
        makeFolderWithRoomFor("navorel-desktop-XXXXXX", std::string_view("/runtime/navorel/actions.sock").size());
    // An empty `in` means no folder left room, a set one that mkdtemp failed there; for example a
    // TMPDIR of 60 bytes is passed over for /tmp, as 60 + 52 exceeds 107.
    if (!made && made.error().in.empty()) return fail("no temporary folder leaves room for the desktop's sockets");
    if (!made) return fail("no temporary folder");
    // From here `desktop` owns the server and the folder, so each later failure returns null and
    // its destructor stops what started and removes the folder.
    std::unique_ptr<AccessibilityDesktop> desktop(new AccessibilityDesktop(std::move(*xvfb), *made));

    const auto addressFile = desktop->folder_ / "session-bus";
    // --print-address=1 writes the address to standard output, which ChildProcess sends into the
    // file `session-bus` in the desktop's folder.
    desktop->sessionBus_ = ChildProcess::start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
                                               {}, addressFile.string());
    if (!desktop->sessionBus_) return fail("dbus-daemon could not be started");
    // Polls the file rather than sleeping: its first line appears whenever the daemon prints it,
    // up to fixtureStartLimit.
    if (!testing::eventually([&] { return !firstLine(addressFile).empty(); }, testing::fixtureStartLimit))
        return fail("the session bus (dbus-daemon) did not give its address" + within);
    desktop->busAddress_ = firstLine(addressFile);

    // The test process itself is a client of this desktop from now on.
    desktop->environment_.set("DISPLAY", desktop->display());
    desktop->environment_.set("DBUS_SESSION_BUS_ADDRESS", desktop->busAddress_);
    // Unset, so the library finds the accessibility bus through this desktop rather than through
    // an address inherited from the user's.
    desktop->environment_.set("AT_SPI_BUS_ADDRESS", std::nullopt);
    // The desktop folder, so sockets made under it stay within the room reserved above.
    desktop->environment_.set("XDG_RUNTIME_DIR", desktop->folder_.string());
    desktop->environment_.set("NO_AT_BRIDGE", std::nullopt);

    // The launcher keeps the session's accessibility switch in the desktop
    // settings; in memory here, so that it neither starts from the user's
    // setting nor changes it.
    auto launcherEnvironment = desktop->sessionEnvironment();
    launcherEnvironment["GSETTINGS_BACKEND"] = "memory";
    // The launcher gets the session's environment, not the one of `environment()` that forces Qt's
    // accessibility on.
    desktop->accessibilityBus_ = ChildProcess::start({busLauncher, "--launch-immediately"}, launcherEnvironment);
    if (!desktop->accessibilityBus_) return fail("at-spi-bus-launcher could not be started");
    // Readiness is the AT_SPI_BUS property on the root window, read through a new X connection on
    // each poll.
    if (!testing::eventually([&] { return rootAnnouncement(desktop->display()).has_value(); }, testing::fixtureStartLimit))
        return fail("the accessibility bus (at-spi-bus-launcher) did not announce itself on the display" + within);
    return desktop;
}

bool AccessibilityDesktop::startWindowManager(std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // A second call succeeds at once, without checking that the manager still runs.
    if (windowManager_) return true;
    if (::access(windowManager, X_OK) != 0) return fail("openbox is not installed (scripts/setup installs it)");
    // Config, cache, data and home all point at an empty folder of the desktop, so openbox reads
    // none of the user's settings and writes only where the destructor's remove_all reaches.
    const auto settings = folder_ / "window-manager";
    std::filesystem::create_directories(settings);
    auto environment = this->environment();
    environment["XDG_CONFIG_HOME"] = settings.string();
    environment["XDG_CACHE_HOME"] = settings.string();
    environment["XDG_DATA_HOME"] = settings.string();
    environment["HOME"] = settings.string();
    windowManager_ = ChildProcess::start({windowManager, "--sm-disable"}, environment);
    if (!windowManager_) return fail("openbox could not be started");
    // Ready only once both EWMH properties are on the root window, not merely when the process
    // runs.
    if (!testing::eventually([&] { return hasWindowManager(display()); }, testing::fixtureStartLimit))
        return fail("openbox did not start managing windows" + within);
    return true;
}

// The window manager ends before the launcher, and the launcher before the session bus it was
// started against; after the body, environment_ restores this process's variables and xvfb_,
// declared first, ends last. An error removing the folder is ignored.
AccessibilityDesktop::~AccessibilityDesktop() {
    windowManager_.reset();
    accessibilityBus_.reset();
    sessionBus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

// Each variable that could force a toolkit's accessibility on is listed as none, so ChildProcess
// removes it from the inherited environment; QT_QPA_PLATFORM xcb keeps Qt programs on this X
// display.
std::map<std::string, std::optional<std::string>> AccessibilityDesktop::sessionEnvironment() const {
    return {{"DISPLAY", display()},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
            {"AT_SPI_BUS_ADDRESS", std::nullopt},
            {"XDG_RUNTIME_DIR", folder_.string()},
            {"NO_AT_BRIDGE", std::nullopt},
            {"GTK_A11Y", std::nullopt},
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", std::nullopt},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QT_ACCESSIBILITY", std::nullopt}};
}

std::map<std::string, std::optional<std::string>> AccessibilityDesktop::environment() const {
    auto environment = sessionEnvironment();
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    environment["QT_ACCESSIBILITY"] = "1";
    return environment;
}

std::optional<bool> AccessibilityDesktop::accessibilityEnabled() const {
    GDBusConnection* bus = connectTo(busAddress_);
    if (!bus) return std::nullopt;
    // A Properties.Get on the launcher's name; the reply wraps the value in a variant, unpacked
    // below.
    GVariant* reply = call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"));
    // The connection is dropped before the reply is read; the reply does not need it.
    g_object_unref(bus);
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // A value of any type other than boolean reads as false, not as none.
    const bool enabled = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return enabled;
}

void AccessibilityDesktop::withdrawBusAnnouncement() const {
    Display* connection = XOpenDisplay(display().c_str());
    if (!connection) return;
    // With only_if_exists False the atom is created when needed; deleting a property that is not
    // set changes nothing.
    XDeleteProperty(connection, DefaultRootWindow(connection), XInternAtom(connection, "AT_SPI_BUS", False));
    // XCloseDisplay sends what is queued, so the deletion reaches the server before this returns.
    XCloseDisplay(connection);
}

void AccessibilityDesktop::announceBus(const std::string& address) const {
    Display* connection = XOpenDisplay(display().c_str());
    if (!connection) return;
    // Written as an 8-bit STRING of the address's bytes with no closing NUL, as rootAnnouncement
    // reads it back by length.
    XChangeProperty(connection, DefaultRootWindow(connection), XInternAtom(connection, "AT_SPI_BUS", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(address.data()), static_cast<int>(address.size()));
    XCloseDisplay(connection);
}

std::optional<std::string> AccessibilityDesktop::busAnnouncement() const { return rootAnnouncement(display()); }

std::optional<std::string> AccessibilityDesktop::accessibilityBusAddress() const {
    GDBusConnection* session = connectTo(busAddress_);
    if (!session) return std::nullopt;
    GVariant* reply = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr);
    g_object_unref(session);
    if (!reply) return std::nullopt;
    const gchar* address = nullptr;
    // `&s` borrows the string from the reply, so it is copied before the reply is unreffed.
    g_variant_get(reply, "(&s)", &address);
    std::string value = address ? address : "";
    g_variant_unref(reply);
    return value;
}

std::vector<int> AccessibilityDesktop::accessibilityBusProcesses() const {
    std::vector<int> processes;
    // The accessibility bus is found through the session bus on each call, so a launcher that does
    // not answer yields an empty list, like a bus with no clients.
    const auto address = accessibilityBusAddress();
    if (!address) return processes;
    GDBusConnection* bus = connectTo(*address);
    if (!bus) return processes;
    if (GVariant* names = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                               nullptr)) {
        GVariantIter* iterator = nullptr;
        g_variant_get(names, "(as)", &iterator);
        for (const gchar* name = nullptr; g_variant_iter_loop(iterator, "&s", &name);) {
            // Only unique names are asked about, one per connection; well-known names such as the
            // bus daemon's own are skipped. This process's connection made just above is one of
            // them, so its own id is in the list.
            if (name[0] != ':') continue;
            GVariant* pid = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetConnectionUnixProcessID", g_variant_new("(s)", name));
            // A connection that left between the two calls gives no reply and is skipped.
            if (!pid) continue;
            guint32 value = 0;
            g_variant_get(pid, "(u)", &value);
            processes.push_back(static_cast<int>(value));
            g_variant_unref(pid);
        }
        g_variant_iter_free(iterator);
        g_variant_unref(names);
    }
    g_object_unref(bus);
    return processes;
}

} // namespace navorel
