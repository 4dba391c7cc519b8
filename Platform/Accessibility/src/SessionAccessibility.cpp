#include "SessionAccessibility.h"

#include "BusAnnouncement.h"

#include <gio/gio.h>

namespace navorel {

namespace {
// The launcher answers at once; a session bus that hangs must not hold up
// the first accessibility call for long.
constexpr gint switchTimeoutMilliseconds = 2000;

bool failed(GError* error, std::string* why) {
    if (why) *why = error ? error->message : "no answer";
    if (error) g_error_free(error);
    return false;
}
} // namespace

bool turnOnSessionAccessibility(std::string* why) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) return failed(error, why);
    // A connection of its own: the process's shared one would end the
    // process when the session bus goes away.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!bus) return failed(error, why);
    // The launcher is started by the bus when it does not run yet, as it is
    // for any program that looks for the accessibility bus.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, switchTimeoutMilliseconds, nullptr, &error);
    GVariant* addressReply =
        reply ? g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                            G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, switchTimeoutMilliseconds,
                                            nullptr, &error)
              : nullptr;
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return failed(error, why);
    g_variant_unref(reply);
    if (!addressReply) return failed(error, why);
    const gchar* busAddress = nullptr;
    g_variant_get(addressReply, "(&s)", &busAddress);
    const std::string accessibilityBus = busAddress ? busAddress : "";
    g_variant_unref(addressReply);
    return announceAccessibilityBus(accessibilityBus, why);
}

} // namespace navorel
