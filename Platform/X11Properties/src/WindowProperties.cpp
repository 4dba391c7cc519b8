/*
 * Reads window properties with XGetWindowProperty and copies each reply into a standard container,
 * freeing Xlib's buffer on every path. cardinals needs the exact requested type and 32-bit format,
 * text takes any type in 8-bit format, and processOfWindow reads _NET_WM_PID through cardinals.
 */
#include "X11Properties/WindowProperties.h"

#include <X11/Xatom.h>

namespace navorel::x11 {

std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asks for up to 65536 32-bit units from offset 0 and leaves the property in place, since
    // delete is False.
    const int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 16, False, type,
                                          &actualType, &actualFormat, &count, &remaining, &data);
    if (status != Success || actualType != type || actualFormat != 32 || !data) {
        if (data) XFree(data);
        return std::nullopt;
    }
    // Xlib stores format-32 items in longs, so each item fills a whole unsigned long slot.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> values(items, items + count);
    XFree(data);
    return values;
}

std::optional<std::string> text(Display* display, Window window, const char* name) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 16, False,
                                          AnyPropertyType, &actualType, &actualFormat, &count, &remaining, &data);
    if (status != Success || actualFormat != 8 || !data) {
        if (data) XFree(data);
        return std::nullopt;
    }
    // In format 8, count is a byte count, so the sized constructor keeps any inner NULs.
    std::string value(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return value;
}

std::optional<int> processOfWindow(Display* display, Window window) {
    const auto pid = cardinals(display, window, "_NET_WM_PID", XA_CARDINAL);
    // A pid of 0 counts as no owner, just like a missing or empty property.
    if (!pid || pid->empty() || (*pid)[0] == 0) return std::nullopt;
    return static_cast<int>((*pid)[0]);
}

} // namespace navorel::x11
