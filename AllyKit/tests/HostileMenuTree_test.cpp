#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/AllyMenuItem.h"
#include "support/FakeMenus.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

// Another application's menus are outside input. Each case must end with an
// answer or an error, within a bounded number of calls into the application.
class HostileMenus : public FakeMenus {
protected:
    static constexpr long callBound = 200'000;

    std::string found(const std::expected<AllyMenuItem, AllyError>& item) {
        EXPECT_LT(accessibility->calls(pid), callBound);
        if (!item) return "error: " + std::string(rawValue(item.error()));
        return item->path();
    }

    const std::string notFound = "error: The requested menu item couldn't be found";
};

TEST_F(HostileMenus, CyclesEndTheSearch) {
    auto file = addMenu(bar, "File");
    auto loopMenu = addMenu(file, "Loop");
    // The submenu holds the menu bar item and its own item again.
    loopMenu->appendChild(std::static_pointer_cast<FakeElement>(std::get<std::vector<AXUIElement>>(*bar->copyAttributeValue(kAXChildrenAttribute)).front()));
    loopMenu->appendChild(std::static_pointer_cast<FakeElement>(std::get<std::vector<AXUIElement>>(*file->copyAttributeValue(kAXChildrenAttribute)).front()));
    addItem(loopMenu, "Inside");
    addMenu(bar, "Edit");

    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Nowhere", false, StringMatcher::contains)), notFound);
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Inside", false, StringMatcher::exact)), "File > Loop > Inside");
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File > Loop > File > Loop > Inside", false)), "File > Loop > Inside");
}

TEST_F(HostileMenus, ParentCyclesEndThePath) {
    auto menu = addMenu(bar, "File");
    auto a = addItem(menu, "A");
    auto b = accessibility->make(a->process(), kAXMenuItemRole, "B");
    a->setParent(b);
    b->setParent(a);
    auto item = AllyMenuItem::make(AllyApp::make(running), a);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path(), "B > A");
}

TEST_F(HostileMenus, DeepNestingIsCutOff) {
    auto menu = addMenu(bar, "Deep");
    std::shared_ptr<FakeElement> shallow;
    std::shared_ptr<FakeElement> deepest;
    for (int level = 0; level < 10'000; ++level) {
        if (level == 30) shallow = addItem(menu, "Level 30");
        deepest = addItem(menu, "Bottom");
        menu = addMenu(menu, "Down");
    }
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Level 30", false, StringMatcher::exact)).size(),
              std::string("Deep").size() + 30 * std::string(" > Down").size() + std::string(" > Level 30").size());
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Nowhere", false, StringMatcher::exact)), notFound);
    // The walk up from far below stops where menus can't go.
    auto item = AllyMenuItem::make(AllyApp::make(running), deepest);
    ASSERT_TRUE(item);
    EXPECT_LE(item->pathSegments().size(), 100u);
}

TEST_F(HostileMenus, SharedSubmenusAreSearchedOnce) {
    // Ten items per level, every one opening the same next menu: without
    // remembering what was searched, 10^20 paths.
    auto menu = addMenu(bar, "Fan");
    for (int level = 0; level < 20; ++level) {
        auto next = accessibility->make(menu->process(), kAXMenuRole, "");
        for (int i = 0; i < 10; ++i) addItem(menu, "Item")->appendChild(next);
        menu = next;
    }
    addItem(menu, "Leaf");
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Nowhere", false, StringMatcher::contains)), notFound);
    EXPECT_NE(found(AllyMenuItem::fromTitle(running, "Leaf", false, StringMatcher::exact)), notFound);
}

TEST_F(HostileMenus, ThousandsOfItems) {
    auto menu = addMenu(bar, "Big");
    for (int i = 0; i < 5000; ++i) addItem(menu, "Item " + std::to_string(i));
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Item 4999", false, StringMatcher::exact)), "Big > Item 4999");
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "Big > Item 4998", false)), "Big > Item 4998");
}

TEST_F(HostileMenus, TooManyElementsEndInAnError) {
    // Each menu of 200 items opens ten submenus of its own: far more than a
    // lookup may look at.
    std::function<void(const std::shared_ptr<FakeElement>&, int)> grow = [&](const std::shared_ptr<FakeElement>& menu, int depth) {
        for (int i = 0; i < 200; ++i) {
            if (depth < 2 && i < 10) grow(addMenu(menu, "Sub"), depth + 1);
            else addItem(menu, "Item");
        }
    };
    grow(addMenu(bar, "Huge"), 0);
    addItem(addMenu(bar, "Last"), "Needle");
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "Needle", false, StringMatcher::exact)), notFound);
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "Last > Needle", false)), "Last > Needle");
}

TEST_F(HostileMenus, AnApplicationQuittingMidWalkGivesAnError) {
    auto file = addMenu(bar, "File");
    for (int i = 0; i < 50; ++i) addItem(file, "Item " + std::to_string(i));
    addItem(file, "Save");
    for (long calls : {0L, 1L, 5L, 40L}) {
        accessibility->process(pid)->running = true;
        accessibility->quit(pid, calls);
        auto result = AllyMenuItem::fromTitle(running, "Save", false, StringMatcher::exact);
        ASSERT_FALSE(result) << calls;
        // Wherever it went, it is told as quitting, never as having no menu
        // bar or no such item.
        EXPECT_EQ(result.error(), AllyError::appQuit) << calls;
    }
}

} // namespace
