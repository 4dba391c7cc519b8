#include "Accessibility/LiveAccessibility.h"
#include "AllyKit/AllyWindow.h"
#include "AllyKit/Screen.h"
#include "Dependencies/DependencyValues.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "WindowSystem/LiveWindowSystem.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace navorel;

namespace {

// What the X server itself says of a window, read without the library.
struct XWindowFacts {
    CGRect frame;
    std::vector<std::string> states;
    bool iconic = false;
    bool active = false;

    bool has(std::string_view state) const { return std::ranges::find(states, state) != states.end(); }
};

std::vector<unsigned long> property(Display* d, Window w, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32)
        out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return out;
}

std::optional<XWindowFacts> readBack(const std::string& display, Window window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return std::nullopt;
    XWindowFacts facts;
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(d, window, &attributes) ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
        XCloseDisplay(d);
        return std::nullopt;
    }
    auto extents = property(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    extents.resize(4, 0);
    facts.frame = {{double(x - long(extents[0])), double(y - long(extents[2]))},
                   {double(attributes.width + long(extents[0] + extents[1])),
                    double(attributes.height + long(extents[2] + extents[3]))}};
    for (unsigned long atom : property(d, window, "_NET_WM_STATE", XA_ATOM)) {
        char* name = XGetAtomName(d, atom);
        if (name) facts.states.emplace_back(name);
        if (name) XFree(name);
    }
    const auto wmState = property(d, window, "WM_STATE", XInternAtom(d, "WM_STATE", False));
    facts.iconic = !wmState.empty() && wmState.front() == IconicState;
    const auto active = property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    facts.active = !active.empty() && active.front() == window;
    XCloseDisplay(d);
    return facts;
}

// Fixture windows on a desktop of their own, under openbox. Each test runs in
// a process of its own (as CTest runs them): the process's connection to the
// accessibility bus is made once, to the first desktop.
class LiveWindows : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr int screenWidth = 1024;
    static constexpr int screenHeight = 768;

    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(screenWidth, screenHeight, &why);
        if (!desktop) FAIL() << why;
        if (!desktop->startWindowManager(&why)) FAIL() << why;
        // Made once the desktop is up: the accessibility connection goes to
        // the bus found when it is first made.
        accessibility = std::make_unique<DependencyOverride<AccessibilityKey>>(std::make_shared<LiveAccessibility>());
        recordFile = (desktop->folder() / "activated").string();
    }

    void startFixture(const char* program) {
        fixture = ChildProcess::start({program, "--record", recordFile}, desktop->environment());
        ASSERT_TRUE(fixture);
        application = std::make_shared<FakeRunningApplication>("org.navorel.menufixture", "Menu Fixture");
        application->setProcessIdentifier(fixture->pid());
        ASSERT_TRUE(navorel::testing::eventually([&] {
            auto windows = AllyApp::make(application)->windows();
            return windows.size() == 1 && windows.front()->id() && windows.front()->windowFrame();
        }, navorel::testing::fixtureStartLimit)) << "the fixture's window never showed up: " << describe();
        xWindow = static_cast<Window>(*window()->id());
    }

    // What each side sees, for a failure message.
    std::string describe() const {
        std::ostringstream out;
        for (const auto& w : AllyApp::make(application)->windows())
            out << "[element \"" << w->title() << "\" number " << (w->id() ? std::to_string(*w->id()) : "none") << "] ";
        for (const auto& c : windowSystem->clientWindows())
            out << "[client " << c.id << " pid " << c.pid << " \"" << c.name << "\" " << c.client.x << "," << c.client.y << " "
                << c.client.width << "x" << c.client.height << "] ";
        return out.str();
    }

    // A fresh handle, as every lookup makes one.
    std::shared_ptr<AllyWindow> window() const {
        auto windows = AllyApp::make(application)->windows();
        return windows.empty() ? nullptr : windows.front();
    }

    bool xSays(const std::function<bool(const XWindowFacts&)>& condition) const {
        return navorel::testing::eventually([&] {
            auto facts = readBack(desktop->display(), xWindow);
            return facts && condition(*facts);
        });
    }

    std::string recorded() const {
        std::ifstream in(recordFile);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::unique_ptr<AccessibilityDesktop> desktop;
    std::shared_ptr<LiveWindowSystem> windowSystem = std::make_shared<LiveWindowSystem>();
    std::unique_ptr<DependencyOverride<AccessibilityKey>> accessibility;
    DependencyOverride<WindowSystemKey> windows{windowSystem};
    std::string recordFile;
    std::unique_ptr<ChildProcess> fixture;
    std::shared_ptr<FakeRunningApplication> application;
    Window xWindow = 0;
};

TEST_P(LiveWindows, ListFocusMinimiseFullScreenAndMaximise) {
    startFixture(GetParam());
    auto listed = AllyApp::make(application)->windows();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(AllyApp::make(application)->window(std::to_string(*listed.front()->id()))->title(), listed.front()->title());
    EXPECT_FALSE(AllyApp::make(application)->window(std::uint32_t{1}));

    ASSERT_TRUE(window()->minimize(true));
    EXPECT_TRUE(xSays([](const XWindowFacts& x) { return x.iconic; }));
    // Already minimised: nothing to change.
    EXPECT_TRUE(navorel::testing::eventually([&] { return window()->isMinimized() && !window()->minimize(true); })) << describe();

    window()->focus();
    EXPECT_TRUE(xSays([](const XWindowFacts& x) { return !x.iconic && x.active; }));
    EXPECT_TRUE(navorel::testing::eventually([&] { return window()->isFocused() && window()->isMain() && !window()->isMinimized(); }))
        << describe();

    ASSERT_TRUE(window()->fullscreenize(true));
    EXPECT_TRUE(xSays([](const XWindowFacts& x) {
        return x.has("_NET_WM_STATE_FULLSCREEN") && x.frame == CGRect{{0, 0}, {screenWidth, screenHeight}};
    }));
    EXPECT_TRUE(navorel::testing::eventually([&] { return window()->isFullScreen(); }));
    ASSERT_TRUE(window()->fullscreenize(false));
    EXPECT_TRUE(xSays([](const XWindowFacts& x) { return !x.has("_NET_WM_STATE_FULLSCREEN"); }));

    // openbox's work area is the whole screen here.
    ASSERT_FALSE(window()->isMaximized());
    ASSERT_TRUE(window()->maximize(true));
    EXPECT_TRUE(xSays([](const XWindowFacts& x) {
        return x.has("_NET_WM_STATE_MAXIMIZED_VERT") && x.has("_NET_WM_STATE_MAXIMIZED_HORZ") &&
               x.frame == CGRect{{0, 0}, {screenWidth, screenHeight}};
    }));
    EXPECT_TRUE(navorel::testing::eventually([&] { return window()->isMaximized(); }));
    EXPECT_FALSE(window()->maximize(true)) << "already maximised";
    ASSERT_TRUE(window()->maximize(false));
    EXPECT_TRUE(xSays([](const XWindowFacts& x) { return !x.has("_NET_WM_STATE_MAXIMIZED_VERT"); }));
}

TEST_P(LiveWindows, MoveAndResizeInPixelsAndPercentWithinTheScreen) {
    startFixture(GetParam());
    auto frameIs = [&](CGRect expected) {
        return xSays([&](const XWindowFacts& x) { return x.frame == expected; }) &&
               navorel::testing::eventually([&] { return window()->windowFrame() == expected; });
    };
    ASSERT_TRUE(window()->resizeToPixelSize(std::optional<int>(420), std::optional<int>(330)));
    ASSERT_TRUE(window()->moveToPixelPosition(std::optional<int>(100), std::optional<int>(50)));
    EXPECT_TRUE(frameIs({{100, 50}, {420, 330}}));

    // Left of the screen is clamped to its edge; the other coordinate stays.
    ASSERT_TRUE(window()->moveToPixelPosition(std::optional<double>(-50), std::nullopt));
    EXPECT_TRUE(frameIs({{0, 50}, {420, 330}}));

    // 10 % of 768 is 76.8, which the window manager can only take whole.
    ASSERT_TRUE(window()->moveToPercentagePosition(25, 10));
    EXPECT_TRUE(frameIs({{256, 77}, {420, 330}}));

    ASSERT_TRUE(window()->resizeToScreenPercentage(50, 50));
    EXPECT_TRUE(frameIs({{256, 77}, {512, 384}}));

    // Wider than the screen is clamped to its width; the height stays.
    ASSERT_TRUE(window()->moveToPixelPosition(std::optional<int>(0), std::nullopt));
    EXPECT_TRUE(frameIs({{0, 77}, {512, 384}}));
    ASSERT_TRUE(window()->resizeToPixelSize(std::optional<int>(100000), std::nullopt));
    EXPECT_TRUE(frameIs({{0, 77}, {screenWidth, 384}}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LiveWindows, ::testing::Values(NAVOREL_QT_MENU_FIXTURE, NAVOREL_GTK_MENU_FIXTURE),
                         [](const auto& info) { return std::string(info.index == 0 ? "Qt" : "Gtk"); });

class LiveButtons : public LiveWindows {};

TEST_F(LiveButtons, FindAndClickATitledButton) {
    startFixture(NAVOREL_QT_MENU_FIXTURE);
    auto found = window()->findButton("Apply Changes", false, false);
    ASSERT_TRUE(found) << rawValue(found.error());
    (*found)->click();
    EXPECT_TRUE(navorel::testing::eventually([&] { return recorded() == "button > Apply Changes\n"; })) << recorded();

    EXPECT_TRUE(window()->findButton("Apply", true, false));
    EXPECT_EQ(window()->findButton("Apply", false, false).error(), AllyError::buttonNotFound);
    EXPECT_EQ(window()->findButton("Disabled Button", false, false).error(), AllyError::buttonInactive);
    EXPECT_TRUE(window()->findButton("Disabled Button", false, true));
}

// Two monitors side by side, the primary on the left and taller, defined
// through RandR on the test's own X server.
TEST(LiveScreens, TwoMonitorsGiveTheirVisibleBounds) {
    std::string why;
    auto desktop = AccessibilityDesktop::start(1600, 900, &why);
    if (!desktop) FAIL() << why;
    if (!desktop->startWindowManager(&why)) FAIL() << why;
    DependencyOverride<WindowSystemKey> windows{std::make_shared<LiveWindowSystem>()};

    Display* d = XOpenDisplay(desktop->display().c_str());
    ASSERT_TRUE(d);
    XRRScreenResources* resources = XRRGetScreenResources(d, DefaultRootWindow(d));
    ASSERT_TRUE(resources && resources->noutput > 0);
    RROutput output = resources->outputs[0];
    struct Wanted {
        const char* name;
        int x, y, width, height;
        bool primary;
        RROutput* output;
    };
    const std::vector<Wanted> wanted{{"LEFT", 0, 0, 1000, 900, true, &output}, {"RIGHT", 1000, 0, 600, 700, false, nullptr}};
    for (const auto& w : wanted) {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(d, w.output ? 1 : 0);
        monitor->name = XInternAtom(d, w.name, False);
        monitor->primary = w.primary;
        monitor->automatic = False;
        monitor->x = w.x;
        monitor->y = w.y;
        monitor->width = w.width;
        monitor->height = w.height;
        monitor->mwidth = w.width / 4;
        monitor->mheight = w.height / 4;
        if (w.output) monitor->outputs[0] = *w.output;
        XRRSetMonitor(d, DefaultRootWindow(d), monitor);
        XRRFreeMonitors(monitor);
    }
    XRRFreeScreenResources(resources);
    XSync(d, False);
    // The window manager settles on the new monitors before the panel comes.
    ASSERT_TRUE(navorel::testing::eventually([] { return navorel::Screen::all().size() == 2; })) << navorel::Screen::all().size();

    // A panel along the top 30 pixels of the left monitor, which the window
    // manager takes off the work area.
    const Window panel = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1000, 30, 0, 0, 0);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    auto setStrut = [&](long top) {
        const long strut[12] = {0, 0, top, 0, 0, 0, 0, 0, 0, 999, 0, 0};
        XChangeProperty(d, panel, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        XSync(d, False);
    };
    // openbox lays out the work area again only when a strut changes: said
    // again, the strut first changes and then comes back.
    auto announceStrut = [&] {
        setStrut(31);
        setStrut(30);
    };
    setStrut(30);
    XMapWindow(d, panel);
    XSync(d, False);

    // openbox now and then misses a strut while it still lays out the new
    // monitors; it takes it when the panel says it again, so it is said often.
    // It can also miss the panel's mapping altogether (the panel never shows
    // up among its clients): the panel is then mapped again.
    auto managed = [&] {
        const auto clients = property(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW);
        return std::ranges::find(clients, panel) != clients.end();
    };
    int unmanagedLooks = 0;
    ASSERT_TRUE(navorel::testing::eventually([&] {
        const auto screens = navorel::Screen::all();
        if (screens.size() == 2 && screens[0].visibleBounds.size.height == 870) return true;
        if (managed()) {
            unmanagedLooks = 0;
        } else if (++unmanagedLooks == 50) {
            unmanagedLooks = 0;
            XUnmapWindow(d, panel);
            XMapWindow(d, panel);
        }
        announceStrut();
        return false;
    }, std::chrono::seconds(20), std::chrono::milliseconds(10))) << [] {
        std::ostringstream out;
        for (const auto& screen : navorel::Screen::all())
            out << screen.name << " " << screen.visibleBounds.origin.x << "," << screen.visibleBounds.origin.y << " "
                << screen.visibleBounds.size.width << "x" << screen.visibleBounds.size.height << "; ";
        return out.str();
    }();
    const auto screens = navorel::Screen::all();
    EXPECT_EQ(screens[0].name, "LEFT");
    EXPECT_EQ(screens[0].bounds, (CGRect{{0, 0}, {1000, 900}}));
    EXPECT_EQ(screens[0].visibleBounds, (CGRect{{0, 30}, {1000, 870}}));
    EXPECT_EQ(screens[1].name, "RIGHT");
    // 200 above the primary's bottom edge; its visible part starts below the
    // panel's band, and its y counts from the display's own height.
    EXPECT_EQ(screens[1].bounds, (CGRect{{1000, 200}, {600, 700}}));
    EXPECT_EQ(screens[1].visibleBounds, (CGRect{{1000, -170}, {600, 670}}));
    // No window is active: the primary is the main screen.
    EXPECT_EQ(navorel::Screen::main()->name, "LEFT");

    XDestroyWindow(d, panel);
    XCloseDisplay(d);
}

} // namespace
