/*
 * Desktop tests that read menu trees from real programs through `LiveAccessibility`. The
 * parameterised test starts a Qt or a GTK fixture on a private accessibility desktop and requires
 * both to produce one identical outline of roles, titles and disabled marks. The second test runs
 * a Python GTK script that sleeps two seconds before loading GTK, and checks that the menu bar
 * lookup waits for the program to join the bus instead of reporting no menu bar.
 */
#include "Accessibility/LiveAccessibility.h"
#include "TestSupport/AccessibilityDesktop.h"

#include <gtest/gtest.h>

#include <fstream>


using namespace navorel;

namespace {

// A missing or non-string value gives "?", so an absent title shows in the outline as "?" rather
// than as an empty title.
std::string text(const AXUIElement& element, std::string_view attribute) {
    auto value = element->copyAttributeValue(attribute);
    if (!value || !std::holds_alternative<std::string>(*value)) return "?";
    return std::get<std::string>(*value);
}

// An element without a children list counts as a leaf.
std::vector<AXUIElement> children(const AXUIElement& element) {
    auto value = element->copyAttributeValue(kAXChildrenAttribute);
    if (!value || !std::holds_alternative<std::vector<AXUIElement>>(*value)) return {};
    return std::get<std::vector<AXUIElement>>(*value);
}

// An element that does not report enabled as a boolean counts as disabled.
bool isEnabled(const AXUIElement& element) {
    auto value = element->copyAttributeValue(kAXEnabledAttribute);
    return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
}

// One line per element: its depth, role, title and whether it is disabled.
void outline(const AXUIElement& element, int depth, std::string& out) {
    // Two spaces per level: a submenu item at depth 4 starts with eight spaces, as "Deep Item"
    // does in the expected outline.
    out += std::string(2 * depth, ' ') + text(element, kAXRoleAttribute) + " \"" + text(element, kAXTitleAttribute) + "\"" +
           (isEnabled(element) ? "" : " disabled") + "\n";
    for (const auto& child : children(element)) outline(child, depth + 1, out);
}

AXUIElement menuBarOf(const AXUIElement& application) {
    auto value = application->copyAttributeValue(kAXMenuBarAttribute);
    if (!value || !std::holds_alternative<AXUIElement>(*value)) return nullptr;
    return std::get<AXUIElement>(*value);
}

class LiveMenuTree : public ::testing::TestWithParam<const char*> {
protected:
    // Fails the test when the desktop cannot start, then polls up to `fixtureStartLimit` until the
    // fixture's menu bar can be read.
    void SetUp() override {
        std::string why;
        desktop = AccessibilityDesktop::start(&why);
        if (!desktop) FAIL() << why;
        fixture = ChildProcess::start({GetParam()}, desktop->environment());
        ASSERT_TRUE(fixture);
        accessibility = std::make_shared<LiveAccessibility>();
        ASSERT_TRUE(navorel::testing::eventually([&] { return menuBarOf(accessibility->createApplication(fixture->pid())) != nullptr; },
                                                 navorel::testing::fixtureStartLimit))
            << "the fixture's menu bar never appeared";
    }

    std::unique_ptr<AccessibilityDesktop> desktop;
    std::unique_ptr<ChildProcess> fixture;
    std::shared_ptr<LiveAccessibility> accessibility;
};

// Each test runs in a process of its own (as CTest runs them): the process's
// connection to the accessibility bus is made once, to the first desktop.
TEST_P(LiveMenuTree, EveryToolkitGivesTheSameShape) {
    // A new application element for the fixture's process id, separate from the ones made during
    // SetUp.
    AXUIElement bar = menuBarOf(accessibility->createApplication(fixture->pid()));
    std::string out;
    // The bar's children start at depth 0, so the bar itself gets no line.
    for (const auto& child : children(bar)) outline(child, 0, out);
    EXPECT_EQ(out, "AXMenuBarItem \"File\"\n"
                   "  AXMenu \"\"\n"
                   "    AXMenuItem \"New\"\n"
                   "    AXMenuItem \"Open\u2026\"\n"
                   "    AXMenuItem \"Trailing  \"\n"
                   "    AXMenuItem \"\" disabled\n"
                   "    AXMenuItem \"Recent\"\n"
                   "      AXMenu \"\"\n"
                   "        AXMenuItem \"Alpha\"\n"
                   "        AXMenuItem \"Beta...\"\n"
                   "        AXMenuItem \"More\"\n"
                   "          AXMenu \"\"\n"
                   "            AXMenuItem \"Deep Item\"\n"
                   "    AXMenuItem \"Disabled Item\" disabled\n"
                   "    AXMenuItem \"\" disabled\n"
                   "    AXMenuItem \"Save\"\n"
                   "    AXMenuItem \"Save As\u2026\"\n"
                   "AXMenuBarItem \"Edit\"\n"
                   "  AXMenu \"\"\n"
                   "    AXMenuItem \"Copy\"\n"
                   "    AXMenuItem \"Paste\"\n");
}

// Test names follow the order of the values: index 0 is the Qt fixture, index 1 the GTK one.
INSTANTIATE_TEST_SUITE_P(Toolkits, LiveMenuTree, ::testing::Values(NAVOREL_QT_MENU_FIXTURE, NAVOREL_GTK_MENU_FIXTURE),
                         [](const auto& info) { return info.index == 0 ? std::string("Qt") : std::string("Gtk"); });

// A program joins the accessibility bus a while after it starts (Qt once it
// has found the bus, which may be after its window shows). Asked for before
// then, it is waited for rather than taken for one without a menu bar.
TEST(LiveApplicationJoiningLate, IsWaitedForUntilItHasJoinedTheBus) {
    std::string why;
    auto desktop = AccessibilityDesktop::start(&why);
    if (!desktop) FAIL() << why;
    // GTK joins the bus as it starts, here two seconds after the process.
    const auto script = desktop->folder() / "late-joiner.py";
    std::ofstream(script) << "import time\n"
                             "time.sleep(2)\n"
                             "import gi\n"
                             "gi.require_version('Gtk', '3.0')\n"
                             "from gi.repository import Gtk\n"
                             "window = Gtk.Window(title='Late Joiner')\n"
                             "bar = Gtk.MenuBar()\n"
                             "bar.append(Gtk.MenuItem(label='File'))\n"
                             "window.add(bar)\n"
                             "window.show_all()\n"
                             "Gtk.main()\n";
    auto program = ChildProcess::start({"/usr/bin/python3", script.string()}, desktop->environment());
    ASSERT_TRUE(program);

    // Asked for at once, while the script is still asleep and before GTK has loaded.
    const AXUIElement bar = menuBarOf(std::make_shared<LiveAccessibility>()->createApplication(program->pid()));
    // Checked after the lookup returns: a script that has exited points to a missing python3 GTK
    // setup rather than to the lookup not waiting.
    if (!program->isRunning()) FAIL() << "python3-gi with GTK 3 did not start (scripts/setup installs it)";
    ASSERT_TRUE(bar) << "taken for a program without a menu bar";
    const auto items = children(bar);
    // The script's menu bar holds exactly one item, titled File.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(text(items.front(), kAXTitleAttribute), "File");
}

} // namespace
