// The default target of every action, the frontmost browser, and which of
// two running instances is driven: visible Chromiums on a private display
// whose active window the test sets, as a window manager would.
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "DevTools/ChromiumProcess.h"
#include "TestSupport/XvfbServer.h"
#include "support/ActionsSession.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

// Last: Xlib's macros (None, Status, …) would rename names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Checks which running browser an action with no explicit target drives, on a private X display
// started for the fixture. The fixture opens its own Xlib connection to that display, binds an
// ActionsSession to it and serves two pages titled One and Two. Each test starts visible
// Chromiums, finds their top-level windows by _NET_WM_PID and writes _NET_ACTIVE_WINDOW on the
// root before polling the actions. SetUp must succeed before startVisibleChromium runs, since it
// uses both the display and the session.
const std::string chromium = "org.chromium.chromium";

// The top-level window of a process, found by its _NET_WM_PID.
std::optional<Window> windowOf(Display* display, pid_t pid) {
    // Only direct children of the root are examined; the first whose single CARDINAL _NET_WM_PID
    // item equals pid wins. The result is empty if XQueryTree fails or nothing matches.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Xlib returns format-32 property data as an array of unsigned long, which is why the item
        // is read through that type.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &remaining, &data) == Success &&
            data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            found = children[i];
        }
        // Each child's property buffer is freed whether or not it matched.
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

void makeActive(Display* display, Window window) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // The window id is stored as unsigned long because Xlib expects format-32 data in longs; XSync
    // makes the property land before the next action reads it.
    const unsigned long value = window;
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(display, False);
}

class FrontmostBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // xvfb is started when the fixture is constructed; a failure stops the test here with the
        // server's message.
        ASSERT_TRUE(xvfb) << xvfb.error();
        display = XOpenDisplay(xvfb->display().c_str());
        ASSERT_NE(display, nullptr);
        // The session gets this display's name, so the front end it runs looks at the same screen.
        session.emplace(xvfb->display());
        pages.setPage("/one", {.body = "<title>One</title>"});
        pages.setPage("/two", {.body = "<title>Two</title>"});
    }
    void TearDown() override {
        // Browsers are terminated before the session is reset and before the display connection is
        // closed.
        for (auto& browser : browsers) browser.terminate();
        session.reset();
        if (display) XCloseDisplay(display);
    }

    // A visible Chromium showing `path`, in a profile folder where the
    // application may drive it; answers its top-level window.
    std::optional<std::pair<pid_t, Window>> startVisibleChromium(const std::filesystem::path& profile,
                                                                 const std::string& path) {
        ChromiumProcess::Options options;
        // Used only when TestBrowser finds no Chromium executable.
        options.executable = TestBrowser::chromiumExecutable().value_or("/usr/lib/chromium/chromium");
        options.userDataDir = profile;
        options.dieWithParent = true;
        options.extraArguments = {"--disable-gpu", "--window-size=400,300", pages.url(path)};
        options.environment = {{"DISPLAY", xvfb->display()}, {"XDG_CONFIG_HOME", (session->root() / "config").string()}};
        auto started = ChromiumProcess::start(options);
        EXPECT_TRUE(started) << (started ? "" : started.error());
        if (!started) return std::nullopt;
        const pid_t pid = started->pid();
        browsers.push_back(std::move(*started));
        std::optional<Window> window;
        // Polls until the process maps a window carrying its pid; window keeps the last lookup for
        // the check below.
        EXPECT_TRUE(eventually([&] { return (window = windowOf(display, pid)).has_value(); }))
            << "the browser never showed a window";
        if (!window) return std::nullopt;
        return std::pair{pid, *window};
    }

    // The titles of the tabs listed; none while listing fails (a browser
    // just started, or not yet in front), with the failure as the last title.
    std::vector<std::string> tabTitles(const json& parameters) {
        const auto run = session->run("QxNv_Release_GetListOfTabs", parameters);
        // A failed listing yields one element, the error text, so holds() finds no title and the
        // failure shows in the assertion message.
        if (run.status != 0) return {run.err};
        std::vector<std::string> titles;
        if (run.value().is_array()) {
            // Tabs without a title contribute an empty string.
            for (const auto& tab : run.value()) titles.push_back(tab.value("title", ""));
        }
        return titles;
    }

    std::expected<XvfbServer, std::string> xvfb = XvfbServer::start();
    Display* display = nullptr;
    TestPageServer pages;
    std::optional<ActionsSession> session;
    std::vector<ChromiumProcess> browsers;
};

bool holds(const std::vector<std::string>& titles, const std::string& title) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

TEST_F(FrontmostBrowser, AnActionWithTheDefaultTargetDrivesTheBrowserInFront) {
    const auto browser = startVisibleChromium(session->ownProfile(chromium), "/one");
    ASSERT_TRUE(browser);
    makeActive(display, browser->second);

    const auto reference = session->run("QxNv_Release_GetBrowserReference", json::object());
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_NE(reference.value().dump().find(chromium), std::string::npos) << reference.out;

    std::vector<std::string> titles;
    // Retried because listing can fail or miss the page right after the browser starts; titles
    // keeps the last attempt for the message.
    EXPECT_TRUE(eventually([&] { return holds(titles = tabTitles(json::object()), "One"); }))
        << "tabs: " << json(titles).dump();
}

TEST_F(FrontmostBrowser, OfTwoRunningInstancesTheOneInFrontIsDriven) {
    // Both profiles sit beside the session's own Chromium profile.
    const auto browsersFolder = session->ownProfile(chromium).parent_path();
    const auto first = startVisibleChromium(browsersFolder / "first", "/one");
    const auto second = startVisibleChromium(browsersFolder / "second", "/two");
    ASSERT_TRUE(first && second);
    // Not the oldest one: the one the person looks at.
    const auto& front = first->first > second->first ? *first : *second;
    // Comparing addresses tells which of the two pairs front refers to.
    const std::string frontTitle = &front == &*first ? "One" : "Two";
    const std::string behindTitle = &front == &*first ? "Two" : "One";
    makeActive(display, front.second);

    std::vector<std::string> titles;
    EXPECT_TRUE(eventually([&] { return holds(titles = tabTitles({{"targetContext", chromium}}), frontTitle); }))
        << "tabs: " << json(titles).dump();
    // Checked against the titles from the poll that found the front page.
    EXPECT_FALSE(holds(titles, behindTitle)) << "tabs: " << json(titles).dump();
}

} // namespace
