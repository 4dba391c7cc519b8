#include "X11Windows.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace navorel::x11 {

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

enum AtomName { clientListStacking, clientList, wmPid, wmClass, gtkApplicationID, kdeDesktopFile, activeWindow,
                wmDesktop, currentDesktop };

// The 32-bit items of a reply of `type`; none when the window lacks the property.
std::optional<std::vector<uint32_t>> cardinals(const Reply& reply, xcb_atom_t type) {
    if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}
// The bytes of a text reply (STRING or UTF8_STRING), inner NULs included.
std::string text(const Reply& reply) {
    if (!reply || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}
std::optional<int> process(const Reply& reply) {
    const auto pid = cardinals(reply, XCB_ATOM_CARDINAL);
    if (!pid || pid->empty() || (*pid)[0] == 0) return std::nullopt;
    return static_cast<int>((*pid)[0]);
}

// The display named in $DISPLAY, with one connection kept from pass to
// pass (connecting costs a pass more than its requests), and what each
// top-level window said of its program when it was first read. A window's
// marks are read once: the connection is told of every change to them and
// of the window's end, and drops what it kept of the window then. The list
// of windows is read afresh by every pass, and the notices that came
// before its answer are taken first, so that a pass never answers from
// marks that had changed before it began. An X window's id is used again
// only after the window is destroyed, which the connection hears of: marks
// kept by the id cannot pass to another window. A connection to another
// display, or a new one after the server went away, starts with nothing kept.
// The notices are read as they come, also while no pass runs: the server
// would otherwise keep them for the connection as long as it stays idle.
class Display {
public:
    static Display& shared() {
        static Display display;
        return display;
    }

    // Held for the whole of a pass: passes from several threads take turns.
    std::mutex mutex;

    // Connected to the display $DISPLAY names; false when there is none or
    // it cannot be reached.
    bool ready() {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            close();
            return false;
        }
        if (connection_ && !xcb_connection_has_error(connection_) && name == name_) return true;
        close();
        open(name);
        return connection_ != nullptr;
    }

    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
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

    // Reads the top-level windows bottom to top (the window manager's
    // stacking list, else the root's children when no window manager keeps
    // one) and the marks of those not read before; false when no display
    // can be reached. A connection found broken is made anew once.
    bool readWindows() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!ready()) return false;
            if (readWindowList()) {
                forgetChanged();
                readNewMarks();
                return true;
            }
            close();
        }
        return false;
    }

    // From the last readWindows.
    const std::vector<xcb_window_t>& windows() const { return windows_; }
    bool managed() const { return managed_; }
    // What the window says of its program; null when it names no process.
    const WindowMarks* marksOf(xcb_window_t window) const {
        const auto found = marks_.find(window);
        return found == marks_.end() || !found->second ? nullptr : &*found->second;
    }

private:
    Display() = default;
    ~Display() { close(); }

    void open(const char* name) {
        int screenNumber = 0;
        connection_ = xcb_connect(name, &screenNumber);
        if (xcb_connection_has_error(connection_)) {
            close();
            return;
        }
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (!screens.rem) {
            close();
            return;
        }
        root_ = screens.data->root;
        name_ = name;
        listen();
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

    // Takes the notices whenever some arrive while no pass holds the
    // display (a pass takes them itself), until the connection closes.
    void listen() {
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        if (stop_ < 0) return;
        listener_ = std::thread([this, socket = xcb_get_file_descriptor(connection_), stop = stop_] {
            pollfd watched[] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
            for (;;) {
                if (::poll(watched, std::size(watched), -1) < 0 && errno != EINTR) return;
                if (watched[1].revents) return;
                // A server gone is found by the next pass, which connects anew.
                if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
                if (!(watched[0].revents & POLLIN)) continue;
                std::unique_lock lock(mutex, std::try_to_lock);
                if (!lock) {
                    // A pass runs and reads them; asked again shortly.
                    ::poll(&watched[1], 1, 10);
                    if (watched[1].revents) return;
                    continue;
                }
                takeNotices();
                if (xcb_connection_has_error(connection_)) return;
            }
        });
    }

    void close() {
        if (listener_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(stop_, &one, sizeof one);
            listener_.join();
        }
        if (stop_ >= 0) ::close(stop_);
        stop_ = -1;
        if (connection_) xcb_disconnect(connection_);
        connection_ = nullptr;
        root_ = XCB_WINDOW_NONE;
        name_.clear();
        marks_.clear();
        windows_.clear();
    }

    // False when the connection broke.
    bool readWindowList() {
        const auto stacking = ask({root_}, atom(clientListStacking), XCB_ATOM_WINDOW);
        const auto list = ask({root_}, atom(clientList), XCB_ATOM_WINDOW);
        bool answered = false;
        std::optional<std::vector<uint32_t>> managedWindows;
        for (const auto& cookie : {stacking.front(), list.front()}) {
            const auto read = reply(cookie);
            answered = answered || read;
            if (!managedWindows) managedWindows = cardinals(read, XCB_ATOM_WINDOW);
        }
        if (!answered) return false;
        managed_ = managedWindows.has_value();
        if (managed_) {
            windows_.assign(managedWindows->begin(), managedWindows->end());
            return true;
        }
        const auto children = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!children) return !xcb_connection_has_error(connection_);
        const xcb_window_t* first = xcb_query_tree_children(children.get());
        windows_.assign(first, first + xcb_query_tree_children_length(children.get()));
        return true;
    }

    // Drops what was kept of the windows that changed their marks or ended
    // (every notice sent before the list's answer has arrived with it), and
    // of those no longer listed.
    void forgetChanged() {
        takeNotices();
        std::vector<xcb_window_t> listed = windows_;
        std::ranges::sort(listed);
        std::erase_if(marks_, [&](const auto& kept) { return !std::ranges::binary_search(listed, kept.first); });
    }

    // Drops what was kept of the windows whose notices arrived.
    void takeNotices() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            switch (event->response_type & ~0x80) {
            case XCB_PROPERTY_NOTIFY: {
                const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (isMark(changed->atom)) marks_.erase(changed->window);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                marks_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
                break;
            default:
                break;  // errors of windows that ended while they were read, among others
            }
            std::free(event);
        }
    }

    bool isMark(xcb_atom_t property) const {
        return property == atom(wmPid) || property == atom(wmClass) || property == atom(gtkApplicationID) ||
               property == atom(kdeDesktopFile);
    }

    // Reads the marks of the listed windows not kept, having asked to be
    // told of their changes first: a change made after the read is told.
    void readNewMarks() {
        std::vector<xcb_window_t> unread;
        for (const xcb_window_t window : windows_) {
            if (!marks_.contains(window)) unread.push_back(window);
        }
        if (unread.empty()) return;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (const xcb_window_t window : unread)
            xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &events);
        const auto pids = ask(unread, atom(wmPid), XCB_ATOM_CARDINAL);
        const auto classes = ask(unread, atom(wmClass), XCB_GET_PROPERTY_TYPE_ANY);
        const auto applicationIDs = ask(unread, atom(gtkApplicationID), XCB_GET_PROPERTY_TYPE_ANY);
        const auto desktopFiles = ask(unread, atom(kdeDesktopFile), XCB_GET_PROPERTY_TYPE_ANY);
        for (std::size_t i = 0; i < unread.size(); ++i) {
            // Every reply is collected, those of windows that name no process too.
            const auto pidReply = reply(pids[i]);
            const auto wmClassText = text(reply(classes[i]));
            auto applicationID = text(reply(applicationIDs[i]));
            auto desktopFile = text(reply(desktopFiles[i]));
            // A window that ended while it was read is read again should it
            // still be listed.
            if (!pidReply) continue;
            const auto pid = process(pidReply);
            if (!pid) {
                marks_.emplace(unread[i], std::nullopt);
                continue;
            }
            WindowMarks mark;
            mark.pid = *pid;
            mark.setWMClass(wmClassText);
            mark.applicationID = std::move(applicationID);
            mark.desktopFile = std::move(desktopFile);
            marks_.emplace(unread[i], std::move(mark));
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::string name_;
    std::thread listener_;
    int stop_ = -1;  // told when the connection closes
    xcb_atom_t atoms_[9] = {};
    std::vector<xcb_window_t> windows_;
    bool managed_ = false;
    // By window id; none for a window that names no process.
    std::unordered_map<xcb_window_t, std::optional<WindowMarks>> marks_;
};

} // namespace

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::optional<int> activeWindowProcess() {
    Display& display = Display::shared();
    std::lock_guard lock(display.mutex);
    // A connection found broken is made anew once (see Display::ready).
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!display.ready()) return std::nullopt;
        const auto reply = display.reply(display.ask({display.root()}, display.atom(activeWindow), XCB_ATOM_WINDOW).front());
        if (!reply && xcb_connection_has_error(display.get())) continue;
        const auto active = cardinals(reply, XCB_ATOM_WINDOW);
        if (!active || active->empty() || (*active)[0] == XCB_WINDOW_NONE) return std::nullopt;
        return process(display.reply(display.ask({(*active)[0]}, display.atom(wmPid), XCB_ATOM_CARDINAL).front()));
    }
    return std::nullopt;
}

bool hasWindowOfProcess(int pid) {
    Display& display = Display::shared();
    std::lock_guard lock(display.mutex);
    if (!display.readWindows()) return false;
    return std::ranges::any_of(display.windows(), [&](xcb_window_t window) {
        const auto* marks = display.marksOf(window);
        return marks && marks->pid == pid;
    });
}

std::vector<WindowMarks> topLevelWindowMarks() {
    Display& display = Display::shared();
    std::lock_guard lock(display.mutex);
    if (!display.readWindows()) return {};
    std::vector<WindowMarks> marks;
    for (const xcb_window_t window : display.windows()) {
        if (const auto* kept = display.marksOf(window)) marks.push_back(*kept);
    }
    return marks;
}

bool activateWindowOfProcess(int pid) {
    Display& display = Display::shared();
    std::lock_guard lock(display.mutex);
    if (!display.readWindows()) return false;
    const auto& windows = display.windows();
    xcb_window_t target = XCB_WINDOW_NONE;
    for (std::size_t i = windows.size(); i-- > 0;) {
        const auto* marks = display.marksOf(windows[i]);
        if (marks && marks->pid == pid) {
            target = windows[i];
            break;
        }
    }
    if (target == XCB_WINDOW_NONE) return false;

    xcb_connection_t* c = display.get();
    if (display.managed()) {
        const xcb_window_t root = display.root();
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
        const auto number = [&](xcb_window_t window, AtomName name) -> std::optional<uint32_t> {
            const auto items =
                cardinals(display.reply(display.ask({window}, display.atom(name), XCB_ATOM_CARDINAL).front()), XCB_ATOM_CARDINAL);
            if (!items || items->empty()) return std::nullopt;
            return (*items)[0];
        };
        const auto desktop = number(target, wmDesktop);
        if (desktop && *desktop != everyDesktop && number(root, currentDesktop) != desktop)
            send(root, display.atom(currentDesktop), *desktop);
        send(target, display.atom(activeWindow), 2);  // from a pager: window managers honour it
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
