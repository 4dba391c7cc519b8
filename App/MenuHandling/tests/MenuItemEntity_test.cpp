/*
 * Tests menu item entities against fake accessibility and workspace dependencies, which the
 * fixture installs for each test. The fixture builds one running application with a small menu
 * tree and makes entities through AllyMenuItem::fromPath and MenuItemEntity::make. The tests check
 * snapshots, failed lookups, encoding round trips and the bounded store of handed-out items. That
 * store is process-wide and shared by all tests, so each check relies only on references its own
 * test made.
 */
#include "MenuHandling/MenuItemEntity.h"
#include "MenuHandling/MenuItemEntityQuery.h"

#include "Accessibility/FakeAccessibility.h"
#include "AllyKit/AllyMenuItem.h"
#include "Dependencies/DependencyValues.h"
#include "Intents/IntentValue.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

// A running application, "Example" (org.Example.App), whose menu bar holds
// File > New Window and View > Toggle, where Toggle's title can change.
class MenuItemEntities : public ::testing::Test {
protected:
    // Ties the fake running application to the fake accessibility application made under the same
    // process id.
    static constexpr int pid = 777;

    // Members are initialized in declaration order before this body runs. application needs
    // accessibility to exist already, so those declarations must keep their order.
    MenuItemEntities() {
        running->setProcessIdentifier(pid);
        workspace->addRunning(running);
        auto bar = application->addChild(kAXMenuBarRole);
        application->set(kAXMenuBarAttribute, AXUIElement(bar));
        item(menu(bar, "File"), "New Window");
        // Kept so that tests can rename the View > Show Sidebar item and restore it.
        toggle = item(menu(bar, "View"), "Show Sidebar");
    }

    static std::shared_ptr<FakeElement> menu(const std::shared_ptr<FakeElement>& bar, std::string_view title) {
        // Adds a menu bar item and returns its child menu, which receives the items.
        return bar->addChild(kAXMenuBarItemRole, title)->addChild(kAXMenuRole);
    }
    static std::shared_ptr<FakeElement> item(const std::shared_ptr<FakeElement>& menu, std::string_view title) {
        auto element = menu->addChild(kAXMenuItemRole, title);
        element->set(kAXEnabledAttribute, true);
        return element;
    }

    // On failure the EXPECTs record it, and a blank entity with a fresh identifier is returned so
    // the test can go on.
    MenuItemEntity entity(std::string_view path, bool isCaseInsensitive = false) {
        auto found = AllyMenuItem::fromPath(running, path, isCaseInsensitive);
        EXPECT_TRUE(found);
        auto made = MenuItemEntity::make(*found);
        EXPECT_TRUE(made);
        return made.value_or(MenuItemEntity());
    }

    static std::string outcome(const std::expected<AllyMenuItem, AllyError>& item) {
        // Gives the found item's path, or the error's raw value, which the tests compare as its
        // message text.
        return item ? item->path() : std::string(rawValue(item.error()));
    }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    DependencyOverride<AccessibilityKey> accessibilityOverride{accessibility};
    std::shared_ptr<FakeRunningApplication> running = std::make_shared<FakeRunningApplication>("org.Example.App", "Example");
    std::shared_ptr<FakeElement> application = accessibility->addApplication(pid, "Example");
    std::shared_ptr<FakeElement> toggle;
};

TEST_F(MenuItemEntities, SnapshotOfTheFoundItem) {
    // Found case-insensitively; the stored path and segments carry the titles as the menu spells
    // them.
    const MenuItemEntity item = entity("file > new window", true);
    // The target equals one with the lower-case bundle identifier, although the process reports
    // "org.Example.App".
    EXPECT_EQ(item.app, TargetContext("org.example.app", "Example"));
    EXPECT_EQ(item.path, "File > New Window");
    EXPECT_EQ(item.pathSegments, (std::vector<std::string>{"File", "New Window"}));
    EXPECT_EQ(AppEntityDefinition<MenuItemEntity>::displayRepresentation(item).title.resolved(), "Example: File > New Window");
    // A second reference to a found item gets an identifier of its own.
    EXPECT_NE(item.id, entity("File > New Window").id);

    // Found case-insensitively, found again case-sensitively by the titles read.
    EXPECT_EQ(outcome(item.resolveMenuItem()), "File > New Window");
    EXPECT_TRUE(item.liveMenuItem());
}

TEST_F(MenuItemEntities, NoEntityWithoutATarget) {
    // Four applications with no usable identity: a missing bundle identifier, a missing name, an
    // identifier of " " and a name of only "\n".
    for (auto [identifier, name] : std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
             {std::nullopt, "Example"}, {"org.example.app", std::nullopt}, {" ", "Example"}, {"org.example.app", "\n"}}) {
        auto anonymous = std::make_shared<FakeRunningApplication>(identifier, name);
        anonymous->setProcessIdentifier(pid);
        auto found = AllyMenuItem::fromPath(anonymous, "File > New Window", false);
        // The item itself is still found, so the empty result comes from the target.
        ASSERT_TRUE(found);
        EXPECT_FALSE(MenuItemEntity::make(*found));
    }
}

TEST_F(MenuItemEntities, FailuresOfFindingItAgain) {
    const MenuItemEntity item = entity("View > Show Sidebar");
    // Changing the title makes the exact-case lookup miss.
    toggle->set(kAXTitleAttribute, std::string("Hide Sidebar"));
    EXPECT_EQ(outcome(item.resolveMenuItem()), "The requested menu item couldn't be found");
    EXPECT_FALSE(item.liveMenuItem());

    toggle->set(kAXTitleAttribute, std::string("Show Sidebar"));
    // Restores the title, then removes the menu bar so that a different error comes up.
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(outcome(item.resolveMenuItem()), "The app doesn't have a menu bar");
    EXPECT_FALSE(item.liveMenuItem());

    MenuItemEntity quit = item;
    // Keeps the same segments but points to an application with no running process.
    quit.app = TargetContext("org.example.gone", "Gone");
    EXPECT_EQ(outcome(quit.resolveMenuItem()), "The app couldn't be activated or launched");
    EXPECT_FALSE(quit.liveMenuItem());
    // Resolving opened nothing in the workspace.
    EXPECT_TRUE(workspace->openedLocations().empty());
}

TEST_F(MenuItemEntities, TravelsUnchanged) {
    const MenuItemEntity item = entity("View > Show Sidebar");
    // Encoding and decoding keep every field, the identifier included.
    const auto json = IntentValueTraits<MenuItemEntity>::encode(item);
    auto decoded = IntentValueTraits<MenuItemEntity>::decode(json);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, item);
    std::vector<std::string> titled;
    for (const auto& property : AppEntityDefinition<MenuItemEntity>::properties()) {
        // Collects only titled properties, so id, which has no title, is absent.
        if (property.title) titled.push_back(property.name + "=" + property.title->englishDefault);
    }
    EXPECT_EQ(titled, (std::vector<std::string>{"path=Menu Path", "pathSegments=Menu Path Segments", "app=App"}));
}

TEST_F(MenuItemEntities, AHandedOutItemComesBackByItsIdentifier) {
    const MenuItemEntity item = entity("File > New Window");
    // A bare identifier string decodes to the remembered entity.
    auto decoded = IntentValueTraits<MenuItemEntity>::decode(nlohmann::json(item.id));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, item);

    // An identifier that was never handed out fails with a message that names it.
    auto unknown = IntentValueTraits<MenuItemEntity>::decode(nlohmann::json("01ARZ3NDEKTSV4RRFFQ69G5FAV"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "no MenuItemEntity has the identifier \"01ARZ3NDEKTSV4RRFFQ69G5FAV\"");
}

TEST_F(MenuItemEntities, OnlyTheMostRecentReferencesAreKept) {
    const MenuItemEntity oldest = entity("File > New Window");
    MenuItemEntity newest;
    // Together with oldest, 1001 references are made, so oldest falls out of the 1000-entry store;
    // newest ends as the last one made.
    for (std::size_t i = 0; i < HandedOutMenuItems::capacity; ++i) newest = entity("View > Show Sidebar");
    const MenuItemEntityQuery query;
    EXPECT_TRUE(query.entitiesFor({oldest.id}).empty());
    // The unknown identifier is dropped, which leaves only newest.
    EXPECT_EQ(query.entitiesFor({newest.id, "unknown"}), std::vector<MenuItemEntity>{newest});
}

} // namespace
