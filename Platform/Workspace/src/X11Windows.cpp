#include "X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace navorel::x11 {

namespace {
// Windows come and go while we read their properties; the errors that
// causes on our own connections are expected and must not end the process,
// which Xlib's default handler would do. Errors on other connections go to
// whatever handler was installed before.
std::mutex connectionsMutex;
std::set<Display*> ourConnections;
XErrorHandler previousHandler = nullptr;

int handleError(Display* display, XErrorEvent* event) {
    {
        std::lock_guard lock(connectionsMutex);
        if (ourConnections.contains(display)) return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

class Connection {
public:
    Connection() {
        if (!displayNamed()) return;
        static std::once_flag installed;
        std::call_once(installed, [] { previousHandler = XSetErrorHandler(handleError); });
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        std::lock_guard lock(connectionsMutex);
        ourConnections.insert(display_);
    }
    ~Connection() {
        if (!display_) return;
        XCloseDisplay(display_);
        std::lock_guard lock(connectionsMutex);
        ourConnections.erase(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    // The 32-bit items of a window property, or none when it is missing.
    std::optional<std::vector<unsigned long>> cardinals(Window window, const char* name, Atom type) const {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display_, window, atom(name), 0, 1L << 16, False, type, &actualType,
                                              &actualFormat, &count, &remaining, &data);
        if (status != Success || actualType != type || actualFormat != 32 || !data) {
            if (data) XFree(data);
            return std::nullopt;
        }
        // Xlib hands 32-bit items back as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        std::vector<unsigned long> values(items, items + count);
        XFree(data);
        return values;
    }

    std::optional<int> processOf(Window window) const {
        const auto pid = cardinals(window, "_NET_WM_PID", XA_CARDINAL);
        if (!pid || pid->empty() || (*pid)[0] == 0) return std::nullopt;
        return static_cast<int>((*pid)[0]);
    }

    // Top-level windows bottom to top: the window manager's stacking list,
    // else the root's children when no window manager keeps one.
    std::vector<Window> topLevelWindows(bool& managed) const {
        const Window root = DefaultRootWindow(display_);
        for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST"}) {
            if (auto windows = cardinals(root, list, XA_WINDOW)) {
                managed = true;
                return {windows->begin(), windows->end()};
            }
        }
        managed = false;
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;
        if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count) && children) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }

private:
    Display* display_ = nullptr;
};
} // namespace

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::optional<int> activeWindowProcess() {
    Connection connection;
    if (!connection) return std::nullopt;
    const auto active = connection.cardinals(DefaultRootWindow(connection.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active || active->empty() || (*active)[0] == None) return std::nullopt;
    return connection.processOf((*active)[0]);
}

bool hasWindowOfProcess(int pid) {
    Connection connection;
    if (!connection) return false;
    bool managed = false;
    for (Window window : connection.topLevelWindows(managed)) {
        if (connection.processOf(window) == pid) return true;
    }
    return false;
}

bool activateWindowOfProcess(int pid) {
    Connection connection;
    if (!connection) return false;
    bool managed = false;
    const auto windows = connection.topLevelWindows(managed);
    Window target = None;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (connection.processOf(*it) == pid) {
            target = *it;
            break;
        }
    }
    if (target == None) return false;

    Display* display = connection.get();
    if (managed) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = connection.atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: window managers honour it
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XMapRaised(display, target);
        XSetInputFocus(display, target, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    return true;
}

} // namespace navorel::x11
