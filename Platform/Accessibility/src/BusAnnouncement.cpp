/*
 * Writes the accessibility bus address into the X root window's AT_SPI_BUS property, but reads the
 * current value first so that an announcement already naming that exact address causes no write.
 * Each call opens its own display connection, which the unique_ptr closes on every return.
 */
#include "BusAnnouncement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace navorel {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The root window's announcement, none when there is none.
std::optional<std::string> announced(Display* display, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> value;
    // Reads up to 4096 32-bit units of the property as type STRING; a value of any other format,
    // or an empty one, counts as none.
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, XA_STRING, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 8 && items > 0) {
        value = std::string(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    return value;
}

} // namespace

bool announceAccessibilityBus(const std::string& address, std::string* why) {
    const char* name = std::getenv("DISPLAY");
    // With no display or no address there is nothing to announce, and that is not a failure.
    if (!name || !*name || address.empty()) return true;
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(name));
    if (!display) {
        if (why) *why = std::string("cannot open the display ") + name;
        return false;
    }
    const Atom property = XInternAtom(display.get(), "AT_SPI_BUS", False);
    // An identical announcement is left alone; a missing or different one is replaced.
    if (announced(display.get(), property) == address) return true;
    XChangeProperty(display.get(), DefaultRootWindow(display.get()), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(address.data()), static_cast<int>(address.size()));
    // Written before the program that asked goes on to use the bus.
    XSync(display.get(), False);
    return true;
}

} // namespace navorel
