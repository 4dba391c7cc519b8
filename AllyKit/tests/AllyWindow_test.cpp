/*
 * Tests window handling against a fake accessibility tree and a fake window system set up by
 * FakeWindows. There are two monitors, a work area that leaves 25 pixels at the top, and an active
 * window on the right monitor, which makes that monitor the main screen. addWindow creates a
 * window element and appends it to the application's window list; allyWindow wraps it in a new
 * AllyWindow from a new AllyApp each time. The move and resize tests read the resulting frame back
 * from the element. Further tests cover window lookup by number, state toggles, main and focused
 * windows, finding buttons, walking descendants, the element helper functions, and the AX error
 * codes.
 */
#include "Accessibility/FakeAccessibility.h"
#include "AllyKit/AXErrorDomain.h"
#include "AllyKit/AllyElement.h"
#include "AllyKit/AllyWindow.h"
#include "AllyKit/Screen.h"
#include "Dependencies/DependencyValues.h"
#include "TestSupport/LoggedLines.h"
#include "WindowSystem/FakeWindowSystem.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

// Two monitors: a primary one on the left, and a main one (it holds the
// active window) of 1440 by 900 beside it, whose top 25 pixels a panel takes.
// In the screens' upward coordinates the main display's frame starts at
// (1000, -100) and its visible bounds are (1000, 125, 1440, 875).
class FakeWindows : public ::testing::Test {
protected:
    // The process identifier shared by the fake running application, the accessibility application
    // element, and the active window in the window system.
    static constexpr int pid = 4343;
    // The main screen's visible bounds as Screen is expected to report them. The move, resize and
    // maximise expectations below measure from these numbers.
    static constexpr CGRect visibleBounds{{1000, 125}, {1440, 875}};

    FakeWindows() {
        running->setProcessIdentifier(pid);
        // LEFT, the third field true, is the primary monitor; RIGHT is 1440 by 900 and starts at x
        // 1000.
        windowSystem->setMonitors({{"LEFT", {0, 0, 1000, 800}, true}, {"RIGHT", {1000, 0, 1440, 900}, false}});
        // A work area 25 pixels lower than the screens' top across both monitors; the visible
        // bounds are expected to leave out this 25-pixel band.
        windowSystem->setWorkArea(WindowRect{0, 25, 2440, 875});
        windowSystem->addWindow({7, pid, "Active", {1200, 300, 100, 100}, {1200, 300, 100, 100}});
        // Window 7 lies inside RIGHT at x 1200, so making it active makes RIGHT the main screen.
        windowSystem->setActiveWindow(7);
        // Starts the window list empty so that addWindow can always read it as a vector of
        // elements and append to it.
        application->set(kAXWindowsAttribute, std::vector<AXUIElement>{});
    }

    // Reads the current window list, appends the new window, and writes the list back, so windows
    // keep the order in which they were added.
    std::shared_ptr<FakeElement> addWindow(std::string_view title, CGRect frame, std::int64_t number) {
        auto window = application->addChild(kAXWindowRole, title);
        window->set(kAXPositionAttribute, frame.origin);
        window->set(kAXSizeAttribute, frame.size);
        window->set(kAXWindowNumberAttribute, number);
        auto list = std::get<std::vector<AXUIElement>>(*application->copyAttributeValue(kAXWindowsAttribute));
        list.push_back(window);
        application->set(kAXWindowsAttribute, list);
        return window;
    }

    // Each call makes a new AllyApp and AllyWindow, so nothing is kept from an earlier read of the
    // element.
    std::shared_ptr<AllyWindow> allyWindow(const std::shared_ptr<FakeElement>& element) {
        return AllyWindow::make(AllyApp::make(running), element);
    }

    // Reads position and size straight from the element, to see what a move or resize actually
    // wrote.
    static CGRect frameOf(const std::shared_ptr<FakeElement>& element) {
        return {std::get<CGPoint>(*element->copyAttributeValue(kAXPositionAttribute)),
                std::get<CGSize>(*element->copyAttributeValue(kAXSizeAttribute))};
    }

    // The accessibility fake is declared before the application member, which needs it to exist
    // when it is initialised.
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWindowSystem> windowSystem = std::make_shared<FakeWindowSystem>();
    // These overrides make the fakes the dependencies the library code uses while the fixture
    // lives.
    DependencyOverride<AccessibilityKey> accessibilityOverride{accessibility};
    DependencyOverride<WindowSystemKey> windowSystemOverride{windowSystem};
    std::shared_ptr<FakeRunningApplication> running = std::make_shared<FakeRunningApplication>("org.example.app", "Example");
    // Registered under pid, this is the element that window lists and the main and focused window
    // attributes are read from.
    std::shared_ptr<FakeElement> application = accessibility->addApplication(pid, "Example");
};

// Expects the frame of RIGHT in the upward coordinates to start at (1000, -100). For LEFT, only
// its visible bounds are checked.
TEST_F(FakeWindows, MainScreenIsTheOneWithTheActiveWindowInUpwardCoordinates) {
    auto screen = Screen::main();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->name, "RIGHT");
    EXPECT_EQ(screen->bounds, (CGRect{{1000, -100}, {1440, 900}}));
    EXPECT_EQ(screen->visibleBounds, visibleBounds);
    ASSERT_EQ(Screen::all().size(), 2u);
    EXPECT_EQ(Screen::all()[0].visibleBounds, (CGRect{{0, 25}, {1000, 775}}));
}

// A sheet is slipped in between the windows and a drawer is added at the end. Only the two
// elements with the window role are expected, in list order.
TEST_F(FakeWindows, WindowsLeaveOutWhatIsNoWindowAndKeepListOrder) {
    addWindow("One", {{0, 0}, {10, 10}}, 1);
    auto sheet = application->addChild("AXSheet", "Sheet");
    auto list = std::get<std::vector<AXUIElement>>(*application->copyAttributeValue(kAXWindowsAttribute));
    list.insert(list.begin() + 1, sheet);
    list.push_back(application->addChild("AXDrawer"));
    application->set(kAXWindowsAttribute, list);
    addWindow("Two", {{0, 0}, {10, 10}}, 2);

    std::vector<std::string> titles;
    for (const auto& window : AllyApp::make(running)->windows()) titles.push_back(window->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"One", "Two"}));
}

// Per the cases, a leading '+', "-0" and leading zeros parse. Leading blanks, trailing characters,
// an empty string, a lone '+', a negative number and 4294967296 (one past the largest 32-bit
// value) match nothing.
TEST_F(FakeWindows, WindowByNumberText) {
    addWindow("Other", {{0, 0}, {10, 10}}, 7);
    addWindow("Wanted", {{0, 0}, {10, 10}}, 42);
    addWindow("Zero", {{0, 0}, {10, 10}}, 0);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"42", "Wanted"}, {"+42", "Wanted"}, {" 42", ""}, {"42a", ""},    {"", ""},     {"4294967296", ""},
        {"-0", "Zero"},   {"-42", ""},       {"+", ""},   {"43", ""},     {"0042", "Wanted"}};
    for (const auto& [text, title] : cases) {
        auto window = AllyApp::make(running)->window(std::string_view(text));
        EXPECT_EQ(window ? window->title() : "", title) << '"' << text << '"';
    }
    // A window whose number cannot be read is never the one asked for.
    addWindow("Unnumbered", {{0, 0}, {10, 10}}, 5)->remove(kAXWindowNumberAttribute);
    // The unnumbered window was added with number 5 before its number was removed, so it cannot
    // match a request for 5 even by its original value.
    EXPECT_FALSE(AllyApp::make(running)->window(std::uint32_t{5}));
}

// Per the cases, the size may fall short of the visible size by 9 but not by 11. The origin may be
// 0.9 off but not a whole point; a size 0.5 larger still counts as maximised.
TEST_F(FakeWindows, MaximisedWithinTenPointsAtTheVisibleOrigin) {
    const std::vector<std::pair<CGRect, bool>> cases{
        {visibleBounds, true},
        {{{1000, 125}, {1431, 866}}, true},
        {{{1000, 125}, {1429, 875}}, false},
        {{{1000, 126}, {1440, 875}}, false},
        {{{1000.7, 125.9}, {1440.5, 875.2}}, true},
    };
    auto element = addWindow("W", visibleBounds, 1);
    for (const auto& [frame, maximized] : cases) {
        element->set(kAXPositionAttribute, frame.origin);
        element->set(kAXSizeAttribute, frame.size);
        EXPECT_EQ(allyWindow(element)->isMaximized(), maximized) << frame.origin.x << "," << frame.origin.y << " "
                                                                 << frame.size.width << "x" << frame.size.height;
    }
}

// The worked numbers are relative to the main screen, which starts at x 1000 and y -100. Pixel x
// is clamped to 0..1439 and pixel y to at most 874, then offset by that origin, so 10.5 and 20
// become 1010.5 and -80. Percentage y starts 25 lower, so 50 % gives -100 + 25 + 437.5. Percentage
// sizes stay between 1 % and 100 % of 1440 by 875, so 0 gives 14.4. Pixel sizes stay between 1 and
// the screen size, so 0.5 and -3 become 1.
TEST_F(FakeWindows, MovesAndResizesAreClampedToTheMainScreen) {
    using W = std::shared_ptr<AllyWindow>;
    struct Case {
        const char* what;
        std::function<W(AllyWindow&)> call;
        CGRect expected;
    };
    const CGRect start{{1100, 200}, {300, 200}};
    const std::vector<Case> cases{
        {"pixel x below 0", [](AllyWindow& w) { return w.moveToPixelPosition(std::optional<double>(-50), std::nullopt); },
         {{1000, 200}, {300, 200}}},
        {"pixel x past the width",
         [](AllyWindow& w) { return w.moveToPixelPosition(std::optional<int>(100000), std::nullopt); },
         {{1000 + 1439, 200}, {300, 200}}},
        {"pixel y past the height", [](AllyWindow& w) { return w.moveToPixelPosition(std::nullopt, std::optional<int>(5000)); },
         {{1100, -100 + 874}, {300, 200}}},
        {"pixel inside", [](AllyWindow& w) { return w.moveToPixelPosition(std::optional<double>(10.5), std::optional<double>(20)); },
         {{1010.5, -80}, {300, 200}}},
        // An absent percentage passes the window's own coordinate on to the
        // pixel move, which offsets it by the screen's origin like any other.
        {"percent x 150", [](AllyWindow& w) { return w.moveToPercentagePosition(150, std::nullopt); },
         {{1000 + 1439, -100 + 200}, {300, 200}}},
        {"percent y 0", [](AllyWindow& w) { return w.moveToPercentagePosition(std::nullopt, 0); },
         {{1000 + 1100, -100 + 25}, {300, 200}}},
        {"percent 50 50", [](AllyWindow& w) { return w.moveToPercentagePosition(50, 50); },
         {{1000 + 720, -100 + 25 + 437.5}, {300, 200}}},
        {"percent width 0", [](AllyWindow& w) { return w.resizeToScreenPercentage(0, std::nullopt); }, {{1100, 200}, {14.4, 200}}},
        {"percent width 50", [](AllyWindow& w) { return w.resizeToScreenPercentage(50, std::nullopt); },
         {{1100, 200}, {720, 200}}},
        {"percent height 200", [](AllyWindow& w) { return w.resizeToScreenPercentage(std::nullopt, 200); },
         {{1100, 200}, {300, 875}}},
        {"pixel width 0.5", [](AllyWindow& w) { return w.resizeToPixelSize(std::optional<double>(0.5), std::nullopt); },
         {{1100, 200}, {1, 200}}},
        {"pixel width past the screen",
         [](AllyWindow& w) { return w.resizeToPixelSize(std::optional<int>(9000), std::optional<int>(-3)); },
         {{1100, 200}, {1440, 1}}},
    };
    for (const auto& c : cases) {
        // Each case starts from a new window at the same frame, so the cases do not depend on each
        // other.
        auto element = addWindow(c.what, start, 1);
        auto window = allyWindow(element);
        // A successful move or resize is expected to return the same window object, which lets
        // calls be chained.
        EXPECT_EQ(c.call(*window), window) << c.what;
        const CGRect frame = frameOf(element);
        EXPECT_EQ(frame, c.expected) << c.what << ": " << frame.origin.x << "," << frame.origin.y << " " << frame.size.width
                                     << "x" << frame.size.height;
    }
}

// Without a readable size, every move and resize is expected to return nothing and leave the
// position as it was. Without any monitor, there is no main screen to clamp to, so moves, resizes
// and maximised checks fail and the frame stays unchanged.
TEST_F(FakeWindows, MovesAndResizesDoNothingWithoutAFrameOrAMainScreen) {
    auto sizeless = addWindow("Sizeless", {{1, 2}, {3, 4}}, 1);
    sizeless->remove(kAXSizeAttribute);
    auto window = allyWindow(sizeless);
    EXPECT_FALSE(window->moveToPixelPosition(std::optional<int>(5), std::optional<int>(5)));
    EXPECT_FALSE(window->moveToPercentagePosition(5, 5));
    EXPECT_FALSE(window->resizeToPixelSize(std::optional<int>(5), std::optional<int>(5)));
    EXPECT_FALSE(window->resizeToScreenPercentage(5, 5));
    EXPECT_EQ(std::get<CGPoint>(*sizeless->copyAttributeValue(kAXPositionAttribute)), (CGPoint{1, 2}));

    auto element = addWindow("Framed", {{1, 2}, {3, 4}}, 2);
    windowSystem->setMonitors({});
    window = allyWindow(element);
    EXPECT_FALSE(window->moveToPixelPosition(std::optional<int>(5), std::nullopt));
    EXPECT_FALSE(window->resizeToScreenPercentage(5, 5));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(frameOf(element), (CGRect{{1, 2}, {3, 4}}));
}

// Each change returns the window only when the requested state differs from the current one, and
// returns nothing otherwise.
TEST_F(FakeWindows, StatesChangeOnlyWhenTheyDiffer) {
    auto element = addWindow("W", {{1100, 200}, {300, 200}}, 1);
    auto window = allyWindow(element);
    // Unreadable counts as false: asked to become minimised, it is set.
    EXPECT_EQ(window->minimize(true), window);
    // The minimise just made is expected to be seen as the current state, so unminimising is the
    // change here.
    EXPECT_FALSE(window->minimize(false));
    element->set(kAXFullScreenAttribute, true);
    // Full screen was set on the element directly, so asking for full screen again changes
    // nothing.
    EXPECT_FALSE(window->fullscreenize(true));
    EXPECT_EQ(window->fullscreenize(false), window);
    EXPECT_FALSE(window->isFullScreen());

    // Maximising presses the zoom button, which a window may lack.
    EXPECT_FALSE(window->maximize(true));
    auto zoom = accessibility->make(accessibility->process(pid), kAXButtonRole, "");
    zoom->onAction(kAXZoomWindowAction);
    element->set(kAXZoomButtonAttribute, AXUIElement(zoom));
    // The window is not maximised, so unmaximising is not a change and presses nothing; only the
    // call that follows presses the button, as the performed actions show.
    EXPECT_FALSE(window->maximize(false));
    EXPECT_EQ(window->maximize(true), window);
    EXPECT_EQ(zoom->performedActions(), (std::vector<std::string>{"AXZoomWindow"}));
}

// Main and focused status are checked by comparing window numbers with those of the application's
// main and focused windows.
TEST_F(FakeWindows, MainAndFocusedCompareWindowNumbers) {
    auto first = addWindow("First", {{0, 0}, {1, 1}}, 1);
    auto second = addWindow("Second", {{0, 0}, {1, 1}}, 2);
    auto unnumbered = addWindow("Unnumbered", {{0, 0}, {1, 1}}, 3);
    unnumbered->remove(kAXWindowNumberAttribute);
    // Neither the application's main window nor this one has a number.
    EXPECT_TRUE(allyWindow(unnumbered)->isMain());
    EXPECT_FALSE(allyWindow(first)->isMain());
    application->set(kAXMainWindowAttribute, AXUIElement(second));
    application->set(kAXFocusedWindowAttribute, AXUIElement(first));
    EXPECT_TRUE(allyWindow(second)->isMain());
    EXPECT_FALSE(allyWindow(second)->isFocused());
    EXPECT_TRUE(allyWindow(first)->isFocused());
    // Once the main window is one with a number, the unnumbered window no longer counts as main.
    EXPECT_FALSE(allyWindow(unnumbered)->isMain());
    EXPECT_EQ(AllyApp::make(running)->mainWindow()->title(), "Second");
}

// Per the expectations, the second argument allows a partial match and the third lets a disabled
// button be returned instead of the buttonInactive error. A button is found by its description,
// its title or its label value, even inside a group. An empty title is never found.
TEST_F(FakeWindows, FindButtonByTitleLabelOrDescription) {
    auto element = addWindow("W", {{0, 0}, {1, 1}}, 1);
    auto group = element->addChild("AXGroup");
    auto disabled = group->addChild(kAXButtonRole, "");
    disabled->set("AXDescription", std::string("Only Described"));
    disabled->set(kAXEnabledAttribute, false);
    auto labelled = element->addChild(kAXButtonRole, "Save");
    labelled->set(kAXEnabledAttribute, true);
    labelled->set("AXLabelValue", std::string("Caf\u00e9 label"));
    auto window = allyWindow(element);

    EXPECT_EQ(window->findButton("Only Described", false, false).error(), AllyError::buttonInactive);
    EXPECT_EQ(window->findButton("Only Described", false, true).value()->element(), AXUIElement(disabled));
    EXPECT_EQ(window->findButton("Save", false, false).value()->element(), AXUIElement(labelled));
    EXPECT_EQ(window->findButton("Sav", false, false).error(), AllyError::buttonNotFound);
    EXPECT_EQ(window->findButton("Sav", true, false).value()->element(), AXUIElement(labelled));
    // Decomposed é finds the composed one.
    EXPECT_EQ(window->findButton("Cafe\u0301", true, false).value()->element(), AXUIElement(labelled));
    EXPECT_EQ(window->findButton("", true, true).error(), AllyError::buttonNotFound);
}

TEST_F(FakeWindows, DescendantsWalkEndsOnACycle) {
    auto element = addWindow("W", {{0, 0}, {1, 1}}, 1);
    auto group = element->addChild("AXGroup");
    auto first = group->addChild(kAXButtonRole, "First");
    auto inner = group->addChild("AXGroup");
    auto second = inner->addChild(kAXButtonRole, "Second");
    // Makes a loop, so the walk must stop on elements it has already seen.
    inner->appendChild(group);   // a cycle back up
    second->appendChild(first);  // and a button met twice
    auto window = allyWindow(element);
    const auto found = window->descendants(element);
    // Each button is expected once, in the order first reached, even though the loop leads back to
    // first.
    EXPECT_EQ(found, (std::vector<AXUIElement>{first, second}));
}

// Per the loop, a menu item counts as a submenu only with exactly one child (of 0, 1 and 2
// children). Each item is a menu item regardless of how many children it has.
TEST(ElementHelpers, SubMenuHoldsExactlyOneChild) {
    FakeAccessibility accessibility;
    auto app = accessibility.addApplication(1);
    for (int children : {0, 1, 2}) {
        auto item = app->addChild(kAXMenuItemRole, "Item");
        for (int i = 0; i < children; ++i) item->addChild(kAXMenuRole);
        EXPECT_EQ(isSubMenu(item), children == 1) << children;
        EXPECT_TRUE(isMenuItem(item));
    }
    EXPECT_FALSE(isSubMenu(app->addChild(kAXMenuRole)));
}

// Per the cases, numbers come out as text without a trailing ".0", while a boolean gives no string
// and a missing attribute gives attributeUnsupported. The debug output and the logged list name
// attributes in sorted order, with empty values for the boolean, children and parent.
TEST(ElementHelpers, StringValuesAndDebugOutput) {
    FakeAccessibility accessibility;
    auto app = accessibility.addApplication(1);
    auto element = app->addChild(kAXButtonRole, "Go");
    element->set("AXValue", 2.5);
    element->set("AXCount", std::int64_t{-3});
    element->set("AXWhole", 3.0);
    element->set(kAXEnabledAttribute, true);
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"AXTitle", "Go"}, {"AXValue", "2.5"}, {"AXCount", "-3"}, {"AXWhole", "3"}, {"AXEnabled", std::nullopt}};
    for (const auto& [attribute, expected] : cases) EXPECT_EQ(stringValueFor(element, attribute).value(), expected) << attribute;
    EXPECT_EQ(stringValueFor(element, "AXMissing").error(), AXError::attributeUnsupported);
    EXPECT_EQ(doubleValueOf(element), 2.5);
    // The element's value is the double 2.5, and intValueOf is expected to give nothing for it.
    EXPECT_FALSE(intValueOf(element));

    EXPECT_EQ(attributesDebugOutput(element),
              "AXChildren: \nAXCount: -3\nAXEnabled: \nAXParent: \nAXRole: AXButton\nAXTitle: Go\nAXValue: 2.5\nAXWhole: 3");
    std::vector<std::string> names;
    const auto logged = navorel::testing::loggedLines([&] { names = logAttributeNames(element); });
    EXPECT_TRUE(logged.ends_with(" debug AllyElement: [\"AXChildren\", \"AXCount\", \"AXEnabled\", \"AXParent\", "
                                 "\"AXRole\", \"AXTitle\", \"AXValue\", \"AXWhole\"]\n"))
        << logged;
    EXPECT_EQ(names.front(), "AXChildren");
}

// The error codes are expected to equal the platform's numeric AXError statuses, under the
// platform's error domain name.
TEST(AXErrorDomainTest, CodesAreThePlatformStatuses) {
    EXPECT_EQ(kAXErrorDomain, "ApplicationServices.AXError");
    EXPECT_EQ(errorCode(AXError::attributeUnsupported), -25205);
    EXPECT_EQ(errorCode(AXError::noValue), -25212);
}

} // namespace
