// The application's windows as a person on a Linux desktop sees them: the
// changelog after an update, the main window's tabs at one and two device
// pixels per point, and how a second start, the icon and the window class
// tie the windows to the desktop entry. The application runs as a whole
// launch (not as a process of the test suite), with its own folders, on a
// desktop of the test's own with a window manager.
#include "ActionTransport/ActionClient.h"
#include "ActionTransport/ActionProtocol.h"
#include "AppDetails/AppDetails.h"
#include "TestSupport/AccessibilityDesktop.h"
#include "TestSupport/ChildProcess.h"
#include "TestSupport/Eventually.h"
#include "TestSupport/ProgramRun.h"
#include "UserDefaults/LiveUserDefaults.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path outputFolder() {
    if (const char* folder = std::getenv("NAVOREL_TEST_OUTPUT_DIR"); folder && *folder) return folder;
    return NAVOREL_TEST_OUTPUT_DIR;
}

// A key's value in the desktop entry's main group.
std::string desktopEntryValue(const std::string& key) {
    std::ifstream in(NAVOREL_DESKTOP_ENTRY);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return {};
}

// The X side of the desktop, after the Qt code of this file (Xlib's macros
// clash with Qt's names).
struct XWindowFacts {
    std::string wmClassName;
    std::string wmClassClass;
    bool iconic = false;
    bool active = false;
    // The largest picture of _NET_WM_ICON, as Qt's ARGB32.
    QImage icon;
};
std::optional<XWindowFacts> xWindowFacts(const std::string& display, unsigned long window);
bool iconify(const std::string& display, unsigned long window);

// Share of pixels whose colour differs clearly between two pictures of one size.
double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1;
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int distance = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                 std::abs(p.blue() - q.blue()) + std::abs(p.alpha() - q.alpha());
            if (distance > 60) ++differing;
        }
    }
    return static_cast<double>(differing) / (a.width() * a.height());
}

class ApplicationWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(1600, 1200, &why);
        if (!desktop) FAIL() << why;
        if (!desktop->startWindowManager(&why)) FAIL() << why;
        std::string pattern = (fs::temp_directory_path() / "navorel-windows-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (const char* folder : {"runtime", "config/navorel", "state", "data", "home"}) fs::create_directories(root / folder);
        ::chmod((root / "runtime").c_str(), 0700);
        fs::create_directories(outputFolder());
    }
    void TearDown() override {
        applications.clear();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    std::map<std::string, std::optional<std::string>> environment(int scale = 1) const {
        auto variables = desktop->environment();
        variables["QT_QPA_PLATFORM"] = "xcb";
        variables["QT_SCALE_FACTOR"] = std::to_string(scale);
        variables["XDG_RUNTIME_DIR"] = (root / "runtime").string();
        variables["XDG_CONFIG_HOME"] = (root / "config").string();
        variables["XDG_STATE_HOME"] = (root / "state").string();
        variables["XDG_DATA_HOME"] = (root / "data").string();
        variables["HOME"] = (root / "home").string();
        variables["NAVOREL_BROWSERS"] = "own";
        // A whole launch, with the live dependencies a person's start has.
        variables["NAVOREL_IS_RUNNING_TESTS"] = std::nullopt;
        return variables;
    }

    // What the application keeps between runs, as an update left it: it saw
    // an older changelog, and today's update check has been made, so no
    // launch reaches for the network.
    void setUpAsUpdated() {
        LiveUserDefaults defaults(AppDetails::idString(), root / "config" / "navorel");
        defaults.set("changelog", "the checksum of an older changelog");
        defaults.setDate("lastScheduledUpdateDiscoveryDate", std::chrono::system_clock::now());
    }

    ChildProcess& launch(const std::vector<std::string>& arguments, int scale = 1) {
        std::vector<std::string> command{NAVOREL_WINDOWS_TEST_APPLICATION};
        command.insert(command.end(), arguments.begin(), arguments.end());
        applications.push_back(ChildProcess::start(command, environment(scale)));
        return *applications.back();
    }

    // Runs the windows command in the running application; none when it
    // does not answer.
    std::optional<json> windows(const std::string& command) {
        auto connection = connectToActionSocket(root / "runtime" / "navorel" / "actions.sock");
        if (!connection) return std::nullopt;
        auto answer = exchangeRequest(std::move(*connection),
                                      ActionProtocol::runRequest("NavorelTest_Windows", {{"command", command}}), 30);
        if (!answer || !answer->contains("value")) {
            ADD_FAILURE() << command << ": " << (answer ? answer->dump() : answer.error());
            return std::nullopt;
        }
        const auto value = (*answer)["value"].get<std::string>();
        return command == "list" ? json::parse(value) : json(value);
    }

    std::optional<json> shownWindow(const std::string& name) {
        auto list = windows("list");
        if (!list) return std::nullopt;
        for (const auto& window : (*list)["windows"]) {
            if (window["name"] == name) return window;
        }
        return std::nullopt;
    }

    bool serving() const { return fs::exists(root / "runtime" / "navorel" / "actions.sock"); }

    std::unique_ptr<AccessibilityDesktop> desktop;
    fs::path root;
    std::vector<std::unique_ptr<ChildProcess>> applications;
};

class ApplicationWindowsAtScale : public ApplicationWindowsTest, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(ApplicationWindowsAtScale, AfterAnUpdateTheChangelogShowsAndWhatsNewBringsItBack) {
    const int scale = GetParam();
    const std::string suffix = "@" + std::to_string(scale) + "x.png";
    setUpAsUpdated();
    launch({}, scale);

    std::optional<json> changelog;
    ASSERT_TRUE(eventually([&] { return serving() && (changelog = shownWindow("changelog")); }))
        << "the changelog window never showed";
    ASSERT_TRUE(shownWindow("main")) << "the main window shows beside it";
    EXPECT_EQ((*changelog)["title"], AppDetails::name());
    // The shipped document, rendered: its headings and a line of its text.
    const std::string text = (*changelog)["text"];
    EXPECT_NE(text.find("New on Linux"), std::string::npos) << text;
    EXPECT_NE(text.find("navorel-actions"), std::string::npos) << text;
    EXPECT_NE(text.find("What's New in " + AppDetails::name()), std::string::npos) << text;
    EXPECT_TRUE(eventually([&] { return (changelog = shownWindow("changelog")) && (*changelog)["problems"].empty(); }))
        << (changelog ? (*changelog)["problems"].dump(1) : "");
    EXPECT_EQ(windows("list").value_or(json())["changelog"], "presented");
    const auto changelogShot = outputFolder() / ("changelog-window" + suffix);
    ASSERT_TRUE(windows("screenshot changelog " + changelogShot.string()));
    EXPECT_EQ(QImage(QString::fromStdString(changelogShot.string())).size(), QSize(650, 600) * scale);

    // Each tab of the main window, laid out without overlaps.
    const char* tabs[] = {"home", "docs", "about"};
    for (int tab = 0; tab < 3; ++tab) {
        ASSERT_TRUE(windows("tab " + std::to_string(tab)));
        std::optional<json> main;
        EXPECT_TRUE(eventually([&] { return (main = shownWindow("main")) && (*main)["problems"].empty(); }))
            << tabs[tab] << ": " << (main ? (*main)["problems"].dump(1) : "no main window");
        const auto shot = outputFolder() / ("main-window-" + std::string(tabs[tab]) + suffix);
        ASSERT_TRUE(windows("screenshot main " + shot.string()));
    }

    // Closed, it comes back from the About tab's "What's New".
    ASSERT_TRUE(windows("close changelog"));
    ASSERT_TRUE(eventually([&] { return !shownWindow("changelog"); }));
    ASSERT_TRUE(windows("tab 2"));
    ASSERT_TRUE(windows("press whatsNewButton"));
    EXPECT_TRUE(eventually([&] { return shownWindow("changelog").has_value(); })) << "What's New showed nothing";
}

INSTANTIATE_TEST_SUITE_P(DevicePixelRatio, ApplicationWindowsAtScale, ::testing::Values(1, 2),
                         [](const auto& info) { return "x" + std::to_string(info.param); });

TEST_F(ApplicationWindowsTest, AHiddenLaunchAfterAnUpdateShowsNothing) {
    setUpAsUpdated();
    launch({"--hidden"});
    std::optional<json> list;
    // The library has read the changelog as unread and keeps it for a
    // person's launch.
    ASSERT_TRUE(eventually([&] { return serving() && (list = windows("list")) && (*list)["changelog"] == "unread"; }))
        << (list ? list->dump() : "no answer");
    EXPECT_EQ((*list)["windows"], json::array());
}

TEST_F(ApplicationWindowsTest, ASecondStartBringsTheMinimisedMainWindowBackAndItCarriesTheEntrysIconAndClass) {
    // Reads the icon's drawing; the windows on the desktop are the application's.
    int argc = 3;
    char name[] = "application-windows-desktoptest", platform[] = "-platform", offscreen[] = "offscreen";
    char* argv[] = {name, platform, offscreen, nullptr};
    QGuiApplication reader(argc, argv);
    launch({});
    std::optional<json> main;
    ASSERT_TRUE(eventually([&] { return serving() && (main = shownWindow("main")); }));
    const unsigned long window = (*main)["window"];

    auto facts = xWindowFacts(desktop->display(), window);
    ASSERT_TRUE(facts);
    // Docks group the window with the entry that started it by its class.
    EXPECT_EQ(facts->wmClassClass, desktopEntryValue("StartupWMClass"));
    EXPECT_FALSE(facts->wmClassClass.empty());
    // The window's icon is the entry's drawing.
    const fs::path drawing = fs::path(NAVOREL_DESKTOP_ENTRY).parent_path() / (desktopEntryValue("Icon") + ".svg");
    ASSERT_FALSE(facts->icon.isNull()) << "the window has no icon";
    const QImage expected = QImage(QString::fromStdString(drawing.string()))
                                .scaled(facts->icon.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << "cannot read " << drawing;
    EXPECT_LT(differingShare(facts->icon, expected), 0.05);

    ASSERT_TRUE(iconify(desktop->display(), window));
    // openbox now and then drops the request while it is still taking the
    // new window on; a person would press again, and so does the test.
    int looks = 0;
    ASSERT_TRUE(eventually([&] {
        auto now = xWindowFacts(desktop->display(), window);
        if (now && now->iconic) return true;
        if (++looks % 20 == 0) iconify(desktop->display(), window);
        return false;
    })) << "the window manager did not minimise the window";

    std::vector<std::string> variables;
    for (const auto& [name, value] : environment()) {
        if (value) variables.push_back(name + "=" + *value);
    }
    auto inherited = environmentWith(variables);
    std::erase_if(inherited, [](const std::string& entry) { return entry.starts_with("NAVOREL_IS_RUNNING_TESTS="); });
    const auto second = runProgram({NAVOREL_WINDOWS_TEST_APPLICATION}, {.environment = inherited, .limit = std::chrono::seconds(20)});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(eventually([&] {
        auto now = xWindowFacts(desktop->display(), window);
        return now && !now->iconic && now->active;
    })) << "the main window did not come back in front";
}

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::vector<unsigned long> cardinals(Display* connection, ::Window window, const char* property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection, window, XInternAtom(connection, property, False), 0, 1 << 24, False, type,
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

std::optional<XWindowFacts> xWindowFacts(const std::string& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return std::nullopt;
    XWindowFacts facts;
    XClassHint hint{};
    if (XGetClassHint(connection, window, &hint)) {
        facts.wmClassName = hint.res_name ? hint.res_name : "";
        facts.wmClassClass = hint.res_class ? hint.res_class : "";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    const Atom wmState = XInternAtom(connection, "WM_STATE", False);
    const auto state = cardinals(connection, window, "WM_STATE", wmState);
    facts.iconic = !state.empty() && state[0] == IconicState;
    const auto active = cardinals(connection, DefaultRootWindow(connection), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    facts.active = !active.empty() && active[0] == window;
    // Width, height and that many pixels, one picture after the other.
    const auto icon = cardinals(connection, window, "_NET_WM_ICON", XA_CARDINAL);
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const int width = static_cast<int>(icon[at]), height = static_cast<int>(icon[at + 1]);
        const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (width <= 0 || height <= 0 || at + 2 + pixels > icon.size()) break;
        if (width > facts.icon.width()) {
            QImage picture(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    picture.setPixel(x, y, static_cast<QRgb>(icon[at + 2 + static_cast<std::size_t>(y) * width + x]));
                }
            }
            facts.icon = picture;
        }
        at += 2 + pixels;
    }
    XCloseDisplay(connection);
    return facts;
}

bool iconify(const std::string& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    const bool sent = XIconifyWindow(connection, window, DefaultScreen(connection)) != 0;
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent;
}

} // namespace
