// Which process the posted keys would reach, read from an X server of the
// test's own whose windows the test makes itself, each naming a process
// (numbers no process needs to have).

#include "Keyboard/LiveKeyboardSystem.h"
#include "TestSupport/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>
#include <string>

using namespace navorel;

namespace {

class FocusedProcessOnX : public ::testing::Test {
protected:
    // Each test gets a fresh Xvfb server. The test's own connection creates windows and moves the
    // focus and pointer, while the LiveKeyboardSystem opened on the same display name is the
    // object under test. FAIL() returns from SetUp, so nothing below it runs when the server fails
    // to start.
    void SetUp() override {
        auto started = XvfbServer::start();
        if (!started) FAIL() << started.error();
        server.emplace(std::move(*started));
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        keyboard.emplace(server->display());
    }
    void TearDown() override {
        // The keyboard system is dropped before the test's own connection closes. The server goes
        // later, when the fixture itself is destroyed.
        keyboard.reset();
        if (display) XCloseDisplay(display);
    }

    // A mapped window at (x, y), inside `parent` (the root when none), that
    // names process `pid` when one is given.
    Window window(std::optional<int> pid, int x, int y, Window parent = None) {
        if (parent == None) parent = DefaultRootWindow(display);
        // Windows are 100 by 100 with no border, and the pointer positions rely on that size. A
        // pointer at (320, 320) is inside `other` at (300, 300), while at (750, 20) it misses
        // every window, since the last one spans 600 to 700.
        const Window made = XCreateSimpleWindow(display, parent, x, y, 100, 100, 0, 0, 0);
        if (pid) {
            const unsigned long value = static_cast<unsigned long>(*pid);
            // _NET_WM_PID is stored as a 32-bit CARDINAL. Xlib takes format-32 data as an array of
            // long, hence the unsigned long holding the pid.
            XChangeProperty(display, made, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XMapWindow(display, made);
        // XSync waits until the server has handled the create, property and map requests, so the
        // next query sees the window mapped.
        XSync(display, False);
        return made;
    }

    void focus(Window window) {
        XSetInputFocus(display, window, RevertToNone, CurrentTime);
        XSync(display, False);
    }
    void pointAt(int x, int y) {
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XSync(display, False);
    }

    std::optional<XvfbServer> server;
    Display* display = nullptr;
    std::optional<LiveKeyboardSystem> keyboard;
};

TEST_F(FocusedProcessOnX, IsTheOwnerOfTheWindowTheKeysGoTo) {
    const Window editor = window(4242, 0, 0);
    const Window editorChild = window(std::nullopt, 10, 10, editor);
    const Window other = window(4343, 300, 300);
    const Window unnamed = window(std::nullopt, 600, 0);
    struct Case {
        std::string name;
        Window focused;
        int pointerX;
        std::optional<int> process;
    };
    const Case cases[] = {
        {"the focused window's own process", other, 20, 4343},
        {"a focused child window: its top-level window's", editorChild, 320, 4242},
        {"a focused window that names none", unnamed, 20, std::nullopt},
        {"no focus", None, 20, std::nullopt},
        {"the focus follows the pointer: the window under it", PointerRoot, 320, 4343},
        {"the focus follows the pointer: the child under it", PointerRoot, 20, 4242},
        {"the focus on the root: the window under the pointer", DefaultRootWindow(display), 20, 4242},
        {"the focus follows the pointer over no window", PointerRoot, 750, std::nullopt},
    };
    for (const auto& [name, focused, pointerX, process] : cases) {
        SCOPED_TRACE(name);
        // y follows x. An x of 300 or more puts y at 320, over `other`. A smaller x keeps y at 20,
        // which at x 20 is over editorChild (absolute 10 to 110 inside `editor`), so a pid-less
        // child answers its top-level 4242.
        pointAt(pointerX, 20 + (pointerX >= 300 ? 300 : 0));
        focus(focused);
        EXPECT_EQ(keyboard->focusedProcess(), process);
    }
}

} // namespace
