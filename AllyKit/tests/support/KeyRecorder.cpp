/*
 * Opens an X display and maps a small window that takes the keyboard focus once the server reports
 * it mapped. `presses` then reads key events for that window until enough non-modifier presses
 * have arrived or time runs out. The window is kept only after focus is set, so `isReady` stays
 * false if the display fails to open or no map event arrives before the fixture start limit.
 */
#include "support/KeyRecorder.h"

#include "TestSupport/Eventually.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace navorel {

KeyRecorder::KeyRecorder(const std::string& name) {
    display_ = XOpenDisplay(name.c_str());
    // Without a display, `window_` stays 0 and `isReady` reports false.
    if (!display_) return;
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display_, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, window);
    const auto deadline = std::chrono::steady_clock::now() + navorel::testing::fixtureStartLimit;
    // The loop polls with short sleeps instead of blocking in `XNextEvent`, so the deadline is
    // always checked.
    for (XEvent event; std::chrono::steady_clock::now() < deadline;) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XNextEvent(display_, &event);
        if (event.type == MapNotify) {
            // Focus is set only after MapNotify, because X gives focus only to a viewable window.
            // `XSync` then makes sure the server has handled the request before the recorder
            // counts as ready.
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
            XSync(display_, False);
            window_ = window;
            return;
        }
    }
}

KeyRecorder::~KeyRecorder() {
    if (display_) XCloseDisplay(display_);
}

std::vector<KeyRecorder::Press> KeyRecorder::presses(std::size_t count) {
    // A fixed 20-second wait. On timeout, fewer than `count` presses come back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received_.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(display_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            // Keeps the client's keyboard mapping current so that `XLookupString` translates later
            // presses with the new layout.
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress) {
            char text[16];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            // Modifier keys are skipped. The state recorded with each press still shows which
            // modifiers were held.
            if (!IsModifierKey(keysym)) received_.push_back({keysym, event.xkey.state});
        }
    }
    // `received_` builds up across calls, so a second call returns the earlier presses too.
    return received_;
}

} // namespace navorel
