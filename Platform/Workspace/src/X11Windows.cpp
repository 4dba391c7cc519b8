#include "X11Windows.h"

#include "X11Properties/WindowProperties.h"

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

    std::optional<std::vector<unsigned long>> cardinals(Window window, const char* name, Atom type) const {
        return x11::cardinals(display_, window, name, type);
    }

    std::optional<int> processOf(Window window) const { return processOfWindow(display_, window); }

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

std::vector<WindowMarks> topLevelWindowMarks() {
    Connection connection;
    if (!connection) return {};
    Display* display = connection.get();
    bool managed = false;
    std::vector<WindowMarks> marks;
    for (Window window : connection.topLevelWindows(managed)) {
        const auto pid = connection.processOf(window);
        if (!pid) continue;
        WindowMarks mark;
        mark.pid = *pid;
        mark.setWMClass(text(display, window, "WM_CLASS").value_or(""));
        mark.applicationID = text(display, window, "_GTK_APPLICATION_ID").value_or("");
        mark.desktopFile = text(display, window, "_KDE_NET_WM_DESKTOP_FILE").value_or("");
        marks.push_back(std::move(mark));
    }
    return marks;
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
        const Window root = DefaultRootWindow(display);
        const auto send = [&](Window window, const char* type, long first) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = connection.atom(type);
            event.xclient.format = 32;
            event.xclient.data.l[0] = first;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        };
        // A window manager activates a window on another desktop only once
        // that desktop is shown; a person's own request (a pager, a task
        // bar) switches there first. A window on every desktop stays put.
        // (Only the low 32 bits count: Xlib may widen the items with their sign.)
        constexpr unsigned long everyDesktop = 0xFFFFFFFF;
        const auto number = [&](Window window, const char* name) -> std::optional<unsigned long> {
            const auto items = connection.cardinals(window, name, XA_CARDINAL);
            if (!items || items->empty()) return std::nullopt;
            return (*items)[0] & everyDesktop;
        };
        const auto desktop = number(target, "_NET_WM_DESKTOP");
        if (desktop && *desktop != everyDesktop && number(root, "_NET_CURRENT_DESKTOP") != desktop) {
            send(root, "_NET_CURRENT_DESKTOP", static_cast<long>(*desktop));
        }
        send(target, "_NET_ACTIVE_WINDOW", 2);  // from a pager: window managers honour it
    } else {
        XMapRaised(display, target);
        XSetInputFocus(display, target, RevertToParent, CurrentTime);
    }
    XSync(display, False);
    return true;
}

} // namespace navorel::x11
