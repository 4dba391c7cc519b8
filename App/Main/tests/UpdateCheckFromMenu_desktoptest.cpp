// "Check for Updates …" in the main window's menu, pressed without a mouse:
// by an assistive tool (the item's accessibility action, the menu never
// opened) and by Select Menu Item naming the application itself. The update
// window it brings up stays up, as it does for a click. The application runs
// as a whole launch on a desktop of the test's own, reading the test's feed.
#include "Accessibility/LiveAccessibility.h"
#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "BrowserTesting/TestPageServer.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
namespace fs = std::filesystem;

namespace {

constexpr const char* updateCheckTitle = "Check for Updates \u2026";
constexpr const char* updateWindowTitle = "Software Update";

// Whether a window with this title is mapped and viewable on the display,
// at any depth (a window manager puts each window into a frame of its own).
bool viewableWindowTitled(const std::string& display, const std::string& title);

std::string titleOf(const AXUIElement& element) {
    auto value = element->copyAttributeValue(kAXTitleAttribute);
    if (!value || !std::holds_alternative<std::string>(*value)) return {};
    return std::get<std::string>(*value);
}

std::vector<AXUIElement> elementsOf(const AXUIElement& element, std::string_view attribute) {
    auto value = element->copyAttributeValue(attribute);
    if (!value || !std::holds_alternative<std::vector<AXUIElement>>(*value)) return {};
    return std::get<std::vector<AXUIElement>>(*value);
}

// The element with this title anywhere below `element`.
AXUIElement descendantTitled(const AXUIElement& element, const std::string& title) {
    for (const auto& child : elementsOf(element, kAXChildrenAttribute)) {
        if (titleOf(child) == title) return child;
        if (auto found = descendantTitled(child, title)) return found;
    }
    return nullptr;
}

enum class Pressing { accessibilityAction, selectMenuItem };

class UpdateCheckFromMenuTest : public ::testing::TestWithParam<Pressing> {
protected:
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(&why);
        if (!desktop) FAIL() << why;
        if (!desktop->startWindowManager(&why)) FAIL() << why;
        accessibility = std::make_shared<LiveAccessibility>();
        std::string pattern = (fs::temp_directory_path() / "navorel-update-menu-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (const char* folder : {"runtime", "config", "state", "data/applications", "home"}) fs::create_directories(root / folder);
        ::chmod((root / "runtime").c_str(), 0700);
        // The entry that names the running application "navorel", as an
        // installed one does.
        std::ofstream(root / "data" / "applications" / "navorel.desktop")
            << "[Desktop Entry]\nType=Application\nName=Navorel\nExec=" << NAVOREL_TEST_APPLICATION << "\n";
        feed.setPage("/updates.xml",
                     {R"(<?xml version="1.0"?><rss version="2.0" xmlns:nu="https://fernquill.com/xmlns/navorel-updates"><channel>)"
                      "<item><title>Navorel 9.9.9</title><nu:version>999</nu:version><nu:displayVersion>9.9.9</nu:displayVersion>"
                      "<link>https://fernquill.com/navorel/releases/9.9.9</link></item></channel></rss>",
                      "application/rss+xml"});
    }
    void TearDown() override {
        application.reset();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    // A person's start: the main window with its menu bar.
    void launch() {
        auto variables = desktop->environment();
        variables["XDG_RUNTIME_DIR"] = (root / "runtime").string();
        variables["XDG_CONFIG_HOME"] = (root / "config").string();
        variables["XDG_STATE_HOME"] = (root / "state").string();
        variables["XDG_DATA_HOME"] = (root / "data").string();
        variables["HOME"] = (root / "home").string();
        variables["NAVOREL_BROWSERS"] = "own";
        variables["NAVOREL_IS_RUNNING_TESTS"] = std::nullopt;
        variables["NAVOREL_TEST_UPDATE_FEED_URL"] = feed.url("/updates.xml");
        application = ChildProcess::start({NAVOREL_TEST_APPLICATION}, variables);
        ASSERT_TRUE(application);
    }

    AXUIElement menuItem(const std::string& title) {
        auto bar = accessibility->createApplication(application->pid())->copyAttributeValue(kAXMenuBarAttribute);
        if (!bar || !std::holds_alternative<AXUIElement>(*bar)) return nullptr;
        return descendantTitled(std::get<AXUIElement>(*bar), title);
    }

    void selectMenuItem(const std::string& title) {
        auto connection = connectToActionSocket(root / "runtime" / "navorel" / "actions.sock");
        ASSERT_TRUE(connection) << connection.error().message;
        const auto answer = exchangeRequest(
            std::move(*connection),
            ActionProtocol::runRequest("QxNv_Release_SelectMenuItem", {{"targetContext", "navorel"}, {"title", title}}), 60);
        ASSERT_TRUE(answer) << answer.error();
        ASSERT_TRUE(answer->contains("value")) << answer->dump();
    }

    // Whether the application's windows, as its accessibility tree gives
    // them, hold the update window. The answer comes from the application's
    // main thread, after the events queued before the question.
    bool listsUpdateWindow() {
        const auto windows = elementsOf(accessibility->createApplication(application->pid()), kAXWindowsAttribute);
        return std::any_of(windows.begin(), windows.end(), [](const AXUIElement& window) {
            return titleOf(window) == updateWindowTitle;
        });
    }

    std::unique_ptr<AccessibilityDesktop> desktop;
    // Made once the desktop runs: it connects to the first bus it meets.
    std::shared_ptr<LiveAccessibility> accessibility;
    fs::path root;
    TestPageServer feed;
    std::unique_ptr<ChildProcess> application;
};

} // namespace

TEST_P(UpdateCheckFromMenuTest, TheUpdateWindowItOpensStaysOpen) {
    launch();
    AXUIElement item;
    ASSERT_TRUE(eventually([&] { return (item = menuItem(updateCheckTitle)) != nullptr; }))
        << "the main window's menu never showed the update check";

    if (GetParam() == Pressing::accessibilityAction) ASSERT_TRUE(item->performAction(kAXPressAction));
    else selectMenuItem(updateCheckTitle);

    ASSERT_TRUE(eventually([&] { return viewableWindowTitled(desktop->display(), updateWindowTitle); }))
        << "the update window never showed; feed requests: " << feed.requests("/updates.xml");
    // Watched for a second and at least five looks, each answered by the
    // application's main thread once it has handled what came before (the
    // menu's closing and the window's activation included).
    const auto watchedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int looks = 0; looks < 5 || std::chrono::steady_clock::now() < watchedUntil; ++looks) {
        ASSERT_TRUE(listsUpdateWindow()) << "the application no longer has its update window, look " << looks;
        ASSERT_TRUE(viewableWindowTitled(desktop->display(), updateWindowTitle)) << "the update window was taken down, look " << looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(application->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Pressed, UpdateCheckFromMenuTest,
                         ::testing::Values(Pressing::accessibilityAction, Pressing::selectMenuItem),
                         [](const auto& info) {
                             return info.param == Pressing::accessibilityAction ? "ByAccessibilityAction" : "BySelectMenuItem";
                         });

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool viewableBelow(Display* connection, ::Window parent, const std::string& title) {
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection, parent, &root, &up, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        if (XFetchName(connection, children[i], &name) && name) {
            found = title == name;
            XFree(name);
        }
        if (!found) found = viewableBelow(connection, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

bool viewableWindowTitled(const std::string& display, const std::string& title) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    const bool viewable = viewableBelow(connection, DefaultRootWindow(connection), title);
    XCloseDisplay(connection);
    return viewable;
}

} // namespace
