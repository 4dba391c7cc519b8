/*
 * Implements WindowSystem over Xlib and EWMH. Each public method opens a fresh connection, which
 * is closed on every return path, holds a QuietErrors guard, and checks the id against
 * _NET_CLIENT_LIST before reading root or window properties. Requests are sent to the root window
 * as client messages in the form a pager uses. A window's frame is its client area, translated to
 * root coordinates and grown by _NET_FRAME_EXTENTS. Monitors come from RandR, with the whole X
 * screen as the fallback.
 */
#include "WindowSystem/LiveWindowSystem.h"

#include "X11Properties/WindowProperties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace navorel {

namespace {

// Lets Connection close the display on scope exit, early returns included.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

// A null name means the DISPLAY environment variable; the result is empty when the server cannot
// be reached, and every caller checks for that.
Connection connect() { return Connection(XOpenDisplay(nullptr)); }

// False creates the atom when the server does not have it yet, so the lookup always yields an
// atom.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// A property of 32-bit items; empty when the window lacks it.
std::vector<unsigned long> cardinals(Display* display, Window window, const char* name, Atom type) {
    // A missing property and a failed read both give an empty vector.
    return x11::cardinals(display, window, name, type).value_or(std::vector<unsigned long>{});
}

// The length is counted in 32-bit units, so up to 65536 of them are read. Only 8-bit data counts;
// anything else gives an empty string.
std::string utf8Property(Display* display, Window window, const char* name) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, window, atom(display, name), 0, 65536, False, atom(display, "UTF8_STRING"), &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 8) {
        out.assign(reinterpret_cast<const char*>(data), count);
    }
    // Freed whenever Xlib returned data, even if the format was rejected above.
    if (data) XFree(data);
    return out;
}

// The UTF-8 EWMH name is preferred; WM_NAME is the fallback, and the result is empty when neither
// is set.
std::string windowName(Display* display, Window window) {
    std::string name = utf8Property(display, window, "_NET_WM_NAME");
    if (!name.empty()) return name;
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

// Windows that vanish between two requests must not end the process. The
// error handler is one for the whole process: ours stays installed and passes
// on what other code's requests cause.
thread_local int quietRequests = 0;
// Installed once for the process; while it is null, ignoreOurErrors swallows every error.
XErrorHandler previousHandler = nullptr;

int ignoreOurErrors(Display* display, XErrorEvent* event) {
    // Errors raised while any guard is alive on this thread are dropped; all others go to the
    // handler that was there before.
    if (quietRequests > 0 || !previousHandler) return 0;
    return previousHandler(display, event);
}

class QuietErrors {
public:
    // call_once guarantees the handler is installed only once even across threads. The counter
    // lets guards nest.
    QuietErrors() {
        static std::once_flag installed;
        std::call_once(installed, [] { previousHandler = XSetErrorHandler(&ignoreOurErrors); });
        ++quietRequests;
    }
    ~QuietErrors() { --quietRequests; }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};

// None when the window is gone or its attributes cannot be read; callers drop such windows.
std::optional<ClientWindow> describe(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own (0, 0) to the root window gives the client area's origin in
    // root coordinates.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
    ClientWindow out;
    out.id = static_cast<WindowId>(window);
    out.pid = x11::processOfWindow(display, window).value_or(0);
    out.name = windowName(display, window);
    out.client = {double(x), double(y), double(attributes.width), double(attributes.height)};
    auto extents = cardinals(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Missing or short extents are padded with zeros, so a window without them has a frame equal
    // to its client area.
    extents.resize(4, 0);
    const double left = double(extents[0]), right = double(extents[1]), top = double(extents[2]), bottom = double(extents[3]);
    // Extents are ordered left, right, top, bottom. Example: client {10, 40, 300, 200} with 2, 2,
    // 20, 2 gives frame {8, 20, 304, 222}.
    out.frame = {out.client.x - left, out.client.y - top, out.client.width + left + right, out.client.height + top + bottom};
    return out;
}

bool isClient(Display* display, WindowId window) {
    // The client list is read again on every call, so a window that has just closed is refused.
    const auto clients = cardinals(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    return std::ranges::find(clients, static_cast<unsigned long>(window)) != clients.end();
}

// A request to the window manager, as a pager sends it.
bool sendToWindowManager(Display* display, WindowId window, const char* type, std::array<long, 5> data) {
    // Zero-initialised, so any data slots that are not set go out as zero.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
    // Sent to the root window with the substructure masks, which is how EWMH client messages reach
    // the window manager.
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // The sync pushes the request out, and collects any errors, while the guard is still alive and
    // before the connection closes.
    XSync(display, False);
    // True only means Xlib sent the event, not that the window manager acted on it.
    return sent != 0;
}

// The EWMH source indication for pagers and other direct user tools.
constexpr long sourcePager = 2;

// Data slots: 1 to add or 0 to remove, the first state atom, an optional second atom or 0, then
// the source.
bool changeState(WindowId window, bool add, const char* first, const char* second) {
    auto display = connect();
    if (!display) return false;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return false;
    return sendToWindowManager(display.get(), window, "_NET_WM_STATE",
                               {add ? 1 : 0, long(atom(display.get(), first)),
                                second ? long(atom(display.get(), second)) : 0, sourcePager, 0});
}

// Non-finite values become 0; clamping to ±1e9 keeps lround within a long.
long whole(double value) {
    if (!std::isfinite(value)) return 0;
    return std::lround(std::clamp(value, -1e9, 1e9));
}

} // namespace

std::vector<ClientWindow> LiveWindowSystem::clientWindows() {
    auto display = connect();
    if (!display) return {};
    QuietErrors quiet;
    std::vector<ClientWindow> out;
    // Windows that vanish between reading the list and describing them are skipped, not reported.
    for (unsigned long window : cardinals(display.get(), DefaultRootWindow(display.get()), "_NET_CLIENT_LIST", XA_WINDOW))
        if (auto client = describe(display.get(), window)) out.push_back(std::move(*client));
    return out;
}

std::optional<ClientWindow> LiveWindowSystem::clientWindow(WindowId window) {
    auto display = connect();
    if (!display) return std::nullopt;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return std::nullopt;
    return describe(display.get(), window);
}

std::optional<WindowId> LiveWindowSystem::activeWindow() {
    auto display = connect();
    if (!display) return std::nullopt;
    QuietErrors quiet;
    const auto active = cardinals(display.get(), DefaultRootWindow(display.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // An active-window value of 0 means no window is active.
    if (active.empty() || active.front() == 0) return std::nullopt;
    return static_cast<WindowId>(active.front());
}

std::optional<WindowState> LiveWindowSystem::state(WindowId window) {
    auto display = connect();
    if (!display) return std::nullopt;
    QuietErrors quiet;
    Display* d = display.get();
    if (!isClient(d, window)) return std::nullopt;
    WindowState out;
    for (unsigned long item : cardinals(d, window, "_NET_WM_STATE", XA_ATOM)) {
        const Atom state = static_cast<Atom>(item);
        if (state == atom(d, "_NET_WM_STATE_HIDDEN")) out.hidden = true;
        if (state == atom(d, "_NET_WM_STATE_FULLSCREEN")) out.fullScreen = true;
        if (state == atom(d, "_NET_WM_STATE_MAXIMIZED_VERT")) out.maximizedVertically = true;
        if (state == atom(d, "_NET_WM_STATE_MAXIMIZED_HORZ")) out.maximizedHorizontally = true;
        if (state == atom(d, "_NET_WM_STATE_MODAL")) out.modal = true;
    }
    // An ICCCM WM_STATE of IconicState also counts as hidden, for windows without the EWMH hidden
    // state.
    const auto iconic = cardinals(d, window, "WM_STATE", atom(d, "WM_STATE"));
    if (!iconic.empty() && iconic.front() == IconicState) out.hidden = true;
    for (unsigned long item : cardinals(d, window, "_NET_WM_WINDOW_TYPE", XA_ATOM))
        if (static_cast<Atom>(item) == atom(d, "_NET_WM_WINDOW_TYPE_UTILITY")) out.utility = true;
    return out;
}

bool LiveWindowSystem::activate(WindowId window) {
    auto display = connect();
    if (!display) return false;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return false;
    // Data slots: pager source and a CurrentTime timestamp.
    return sendToWindowManager(display.get(), window, "_NET_ACTIVE_WINDOW", {sourcePager, CurrentTime, 0, 0, 0});
}

bool LiveWindowSystem::minimize(WindowId window) {
    auto display = connect();
    if (!display) return false;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return false;
    // The return value only says whether Xlib sent the iconify request.
    const Status sent = XIconifyWindow(display.get(), window, DefaultScreen(display.get()));
    XSync(display.get(), False);
    return sent != 0;
}

bool LiveWindowSystem::setFullScreen(WindowId window, bool fullScreen) {
    return changeState(window, fullScreen, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

bool LiveWindowSystem::setMaximized(WindowId window, bool maximized) {
    // Both maximised states go in one message, so the window maximises on both axes together.
    return changeState(window, maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool LiveWindowSystem::moveFrame(WindowId window, double x, double y) {
    auto display = connect();
    if (!display) return false;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return false;
    // North-west gravity: the point is where the frame's corner goes.
    constexpr long flags = NorthWestGravity | (1L << 8) | (1L << 9) | (sourcePager << 12);
    return sendToWindowManager(display.get(), window, "_NET_MOVERESIZE_WINDOW", {flags, whole(x), whole(y), 0, 0});
}

bool LiveWindowSystem::resizeFrame(WindowId window, double width, double height) {
    auto display = connect();
    if (!display) return false;
    QuietErrors quiet;
    if (!isClient(display.get(), window)) return false;
    // The current geometry is read to find the size of the decorations.
    const auto current = describe(display.get(), window);
    if (!current) return false;
    // The request sizes the client area; the decorations come on top.
    const double decorationWidth = current->frame.width - current->client.width;
    const double decorationHeight = current->frame.height - current->client.height;
    // Example: frame 304 wide around a client of 300 gives decorations of 4, so a request for 404
    // asks for a client of 400. Each side is at least 1.
    const long clientWidth = std::max(1L, whole(width - decorationWidth));
    const long clientHeight = std::max(1L, whole(height - decorationHeight));
    // Bits 10 and 11 mark width and height as given; the position is left alone.
    constexpr long flags = NorthWestGravity | (1L << 10) | (1L << 11) | (sourcePager << 12);
    return sendToWindowManager(display.get(), window, "_NET_MOVERESIZE_WINDOW", {flags, 0, 0, clientWidth, clientHeight});
}

std::vector<Monitor> LiveWindowSystem::monitors() {
    auto display = connect();
    if (!display) return {};
    QuietErrors quiet;
    Display* d = display.get();
    std::vector<Monitor> out;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(d, &eventBase, &errorBase)) {
        int count = 0;
        // True asks for the active monitors only.
        XRRMonitorInfo* info = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
        for (int i = 0; info && i < count; ++i) {
            // A monitor without a name atom gets an empty name.
            char* name = info[i].name ? XGetAtomName(d, info[i].name) : nullptr;
            out.push_back({name ? name : "", {double(info[i].x), double(info[i].y), double(info[i].width), double(info[i].height)},
                           info[i].primary != 0});
            if (name) XFree(name);
        }
        if (info) XRRFreeMonitors(info);
    }
    // Without RandR the X screen is the one monitor.
    if (out.empty())
        out.push_back({"", {0, 0, double(DisplayWidth(d, DefaultScreen(d))), double(DisplayHeight(d, DefaultScreen(d)))}, true});
    return out;
}

std::optional<WindowRect> LiveWindowSystem::workArea() {
    auto display = connect();
    if (!display) return std::nullopt;
    QuietErrors quiet;
    const Window root = DefaultRootWindow(display.get());
    const auto areas = cardinals(display.get(), root, "_NET_WORKAREA", XA_CARDINAL);
    const auto current = cardinals(display.get(), root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    // _NET_WORKAREA holds four values per desktop; the current desktop is 0 when unset, and too
    // short a list gives none.
    const std::size_t desktop = current.empty() ? 0 : current.front();
    if (areas.size() < 4 * (desktop + 1)) return std::nullopt;
    const auto* area = &areas[4 * desktop];
    return WindowRect{double(long(area[0])), double(long(area[1])), double(area[2]), double(area[3])};
}

} // namespace navorel
