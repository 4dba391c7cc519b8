/*
 * Reads the role, name and child count of many elements by sending raw D-Bus requests on each
 * element's own application connection, at most 64 elements (192 requests) at a time, and only
 * then collecting the replies. propertyRequest and send build and dispatch a request, reply waits
 * for one answer and turns error replies into none, and roleFrom and variantFrom unpack the
 * payloads. A request that could not be built, sent or answered leaves its field as none rather
 * than failing the batch.
 */
#include "ElementSummaries.h"

#include "AtspiSession.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <array>

namespace navorel {

namespace {

constexpr int callTimeoutMilliseconds = static_cast<int>(AtspiSession::callTimeoutSeconds * 1000);
// Requests in flight at once. A program answers them one after the other:
// with too many, the last would wait out its time-out behind the others
// although the program answers.
constexpr std::size_t elementsInFlight = 64;

// A Properties.Get call for one property of the Accessible interface, addressed to the element's
// bus name and object path; none when the message cannot be made.
DBusMessage* propertyRequest(const AtspiObject* object, const char* property) {
    DBusMessage* message = dbus_message_new_method_call(object->app->bus_name, object->path,
                                                        DBUS_INTERFACE_PROPERTIES, "Get");
    if (!message) return nullptr;
    const char* interface = ATSPI_DBUS_INTERFACE_ACCESSIBLE;
    dbus_message_append_args(message, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    return message;
}

// Takes over `message` and unrefs it whether or not it was sent; the pending call it returns is
// the caller's to release.
DBusPendingCall* send(DBusConnection* bus, DBusMessage* message) {
    if (!message) return nullptr;
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(bus, message, &pending, callTimeoutMilliseconds)) pending = nullptr;
    dbus_message_unref(message);
    return pending;
}

// The reply to a request, or none when it failed or was never sent.
DBusMessage* reply(DBusPendingCall* pending) {
    if (!pending) return nullptr;
    // Waits at most the request's time-out; the pending call is released in every case, so each
    // pending pointer may be passed here only once.
    dbus_pending_call_block(pending);
    DBusMessage* message = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    if (message && dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_ERROR) {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

std::optional<AtspiRole> roleFrom(DBusMessage* message) {
    dbus_uint32_t role = 0;
    // GetRole answers with a bare uint32, whereas the property reads answer with a variant.
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID)) return std::nullopt;
    return static_cast<AtspiRole>(role);
}

// The basic value inside a property's variant, when it has this type.
template <class Value>
std::optional<Value> variantFrom(DBusMessage* message, int type) {
    DBusMessageIter iter;
    DBusMessageIter variant;
    if (!dbus_message_iter_init(message, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    dbus_message_iter_recurse(&iter, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != type) return std::nullopt;
    Value value{};
    // For a string the pointer refers into the message, so the caller copies it before
    // unreferencing the message.
    dbus_message_iter_get_basic(&variant, &value);
    return value;
}

} // namespace

std::vector<ElementSummary> readSummaries(const std::vector<AtspiAccessible*>& elements) {
    std::vector<ElementSummary> summaries(elements.size());
    // Example: 150 elements go out as shares 0–63, 64–127 and 128–149, and each share is fully
    // answered before the next is sent.
    for (std::size_t first = 0; first < elements.size(); first += elementsInFlight) {
        const std::size_t end = std::min(elements.size(), first + elementsInFlight);
        // Role, name and child count of each element of this share.
        std::vector<std::array<DBusPendingCall*, 3>> pending(end - first, {nullptr, nullptr, nullptr});
        for (std::size_t i = first; i < end; ++i) {
            const AtspiObject* object = ATSPI_OBJECT(elements[i]);
            // An element without these connection details keeps null slots, which reply treats as
            // none, so its summary stays empty.
            if (!object->app || !object->app->bus || !object->app->bus_name || !object->path) continue;
            DBusConnection* bus = object->app->bus;
            pending[i - first] = {
                send(bus, dbus_message_new_method_call(object->app->bus_name, object->path, ATSPI_DBUS_INTERFACE_ACCESSIBLE,
                                                       "GetRole")),
                send(bus, propertyRequest(object, "Name")),
                send(bus, propertyRequest(object, "ChildCount")),
            };
        }
        for (std::size_t i = first; i < end; ++i) {
            ElementSummary& summary = summaries[i];
            const auto& [role, name, childCount] = pending[i - first];
            // Every pending call passes through reply here, even after an earlier field failed, so
            // none of them is left unreleased.
            if (DBusMessage* message = reply(role)) {
                summary.role = roleFrom(message);
                dbus_message_unref(message);
            }
            if (DBusMessage* message = reply(name)) {
                if (const auto text = variantFrom<const char*>(message, DBUS_TYPE_STRING)) summary.name = *text;
                dbus_message_unref(message);
            }
            if (DBusMessage* message = reply(childCount)) {
                if (const auto count = variantFrom<dbus_int32_t>(message, DBUS_TYPE_INT32)) summary.childCount = *count;
                dbus_message_unref(message);
            }
        }
    }
    return summaries;
}

} // namespace navorel
