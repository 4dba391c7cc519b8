#include "X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace navorel::x11 {

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// One connection to the display named in $DISPLAY, for one pass.
class Connection {
public:
    Connection() {
        if (!displayNamed()) return;
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (!screens.rem) return;
        root_ = screens.data->root;
        // The atoms of every pass, asked for at once.
        constexpr const char* names[] = {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_WM_PID", "WM_CLASS",
                                         "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE", "_NET_ACTIVE_WINDOW",
                                         "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        for (std::size_t i = 0; i < std::size(names); ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
            atoms_[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
    }
    ~Connection() {
        if (connection_) xcb_disconnect(connection_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return connection_ != nullptr && root_ != XCB_WINDOW_NONE; }
    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }

    enum AtomName { clientListStacking, clientList, wmPid, wmClass, gtkApplicationID, kdeDesktopFile, activeWindow,
                    wmDesktop, currentDesktop };
    xcb_atom_t atom(AtomName name) const { return atoms_[name]; }

    // Asks for one property of each window; the replies follow in order.
    std::vector<xcb_get_property_cookie_t> ask(const std::vector<xcb_window_t>& windows, xcb_atom_t property,
                                               xcb_atom_t type) const {
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(windows.size());
        for (const xcb_window_t window : windows)
            cookies.push_back(xcb_get_property(connection_, 0, window, property, type, 0, 1 << 16));
        return cookies;
    }
    Reply reply(xcb_get_property_cookie_t cookie) const {
        return Reply(xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
    }

    // The 32-bit items of a reply of `type`; none when the window lacks the property.
    static std::optional<std::vector<uint32_t>> cardinals(const Reply& reply, xcb_atom_t type) {
        if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
        const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
    }
    // The bytes of a text reply (STRING or UTF8_STRING), inner NULs included.
    static std::string text(const Reply& reply) {
        if (!reply || reply->format != 8) return {};
        return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }
    static std::optional<int> process(const Reply& reply) {
        const auto pid = cardinals(reply, XCB_ATOM_CARDINAL);
        if (!pid || pid->empty() || (*pid)[0] == 0) return std::nullopt;
        return static_cast<int>((*pid)[0]);
    }

    // Top-level windows bottom to top: the window manager's stacking list,
    // else the root's children when no window manager keeps one.
    std::vector<xcb_window_t> topLevelWindows(bool& managed) const {
        const auto stacking = ask({root_}, atom(clientListStacking), XCB_ATOM_WINDOW);
        const auto list = ask({root_}, atom(clientList), XCB_ATOM_WINDOW);
        for (const auto& cookie : {stacking.front(), list.front()}) {
            if (auto windows = cardinals(reply(cookie), XCB_ATOM_WINDOW)) {
                managed = true;
                return {windows->begin(), windows->end()};
            }
        }
        managed = false;
        const auto children = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!children) return {};
        const xcb_window_t* first = xcb_query_tree_children(children.get());
        return {first, first + xcb_query_tree_children_length(children.get())};
    }

    // The process of each window, in the windows' order.
    std::vector<std::optional<int>> processes(const std::vector<xcb_window_t>& windows) const {
        std::vector<std::optional<int>> pids;
        pids.reserve(windows.size());
        for (const auto& cookie : ask(windows, atom(wmPid), XCB_ATOM_CARDINAL)) pids.push_back(process(reply(cookie)));
        return pids;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t atoms_[9] = {};
};

} // namespace

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::optional<int> activeWindowProcess() {
    Connection connection;
    if (!connection) return std::nullopt;
    const auto active =
        Connection::cardinals(connection.reply(connection.ask({connection.root()}, connection.atom(Connection::activeWindow),
                                                              XCB_ATOM_WINDOW).front()),
                              XCB_ATOM_WINDOW);
    if (!active || active->empty() || (*active)[0] == XCB_WINDOW_NONE) return std::nullopt;
    return connection.processes({(*active)[0]}).front();
}

bool hasWindowOfProcess(int pid) {
    Connection connection;
    if (!connection) return false;
    bool managed = false;
    for (const auto& process : connection.processes(connection.topLevelWindows(managed))) {
        if (process == pid) return true;
    }
    return false;
}

std::vector<WindowMarks> topLevelWindowMarks() {
    Connection connection;
    if (!connection) return {};
    bool managed = false;
    const auto windows = connection.topLevelWindows(managed);
    const auto pids = connection.ask(windows, connection.atom(Connection::wmPid), XCB_ATOM_CARDINAL);
    const auto classes = connection.ask(windows, connection.atom(Connection::wmClass), XCB_GET_PROPERTY_TYPE_ANY);
    const auto applicationIDs = connection.ask(windows, connection.atom(Connection::gtkApplicationID), XCB_GET_PROPERTY_TYPE_ANY);
    const auto desktopFiles = connection.ask(windows, connection.atom(Connection::kdeDesktopFile), XCB_GET_PROPERTY_TYPE_ANY);
    std::vector<WindowMarks> marks;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Every reply is collected, those of windows that name no process too.
        const auto pid = Connection::process(connection.reply(pids[i]));
        const auto wmClass = Connection::text(connection.reply(classes[i]));
        auto applicationID = Connection::text(connection.reply(applicationIDs[i]));
        auto desktopFile = Connection::text(connection.reply(desktopFiles[i]));
        if (!pid) continue;
        WindowMarks mark;
        mark.pid = *pid;
        mark.setWMClass(wmClass);
        mark.applicationID = std::move(applicationID);
        mark.desktopFile = std::move(desktopFile);
        marks.push_back(std::move(mark));
    }
    return marks;
}

bool activateWindowOfProcess(int pid) {
    Connection connection;
    if (!connection) return false;
    bool managed = false;
    const auto windows = connection.topLevelWindows(managed);
    const auto pids = connection.processes(windows);
    xcb_window_t target = XCB_WINDOW_NONE;
    for (std::size_t i = windows.size(); i-- > 0;) {
        if (pids[i] == pid) {
            target = windows[i];
            break;
        }
    }
    if (target == XCB_WINDOW_NONE) return false;

    xcb_connection_t* c = connection.get();
    if (managed) {
        const xcb_window_t root = connection.root();
        const auto send = [&](xcb_window_t window, xcb_atom_t type, uint32_t first) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.window = window;
            event.type = type;
            event.format = 32;
            event.data.data32[0] = first;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        };
        // A window manager activates a window on another desktop only once
        // that desktop is shown; a person's own request (a pager, a task
        // bar) switches there first. A window on every desktop stays put.
        constexpr uint32_t everyDesktop = 0xFFFFFFFF;
        const auto number = [&](xcb_window_t window, Connection::AtomName name) -> std::optional<uint32_t> {
            const auto items =
                Connection::cardinals(connection.reply(connection.ask({window}, connection.atom(name), XCB_ATOM_CARDINAL).front()),
                                      XCB_ATOM_CARDINAL);
            if (!items || items->empty()) return std::nullopt;
            return (*items)[0];
        };
        const auto desktop = number(target, Connection::wmDesktop);
        if (desktop && *desktop != everyDesktop && number(root, Connection::currentDesktop) != desktop)
            send(root, connection.atom(Connection::currentDesktop), *desktop);
        send(target, connection.atom(Connection::activeWindow), 2);  // from a pager: window managers honour it
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, target, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_map_window(c, target);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    }
    // Waits until the server has the requests, as the caller may look at
    // the windows at once.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace navorel::x11
