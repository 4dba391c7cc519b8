/*
 * Tests the Is Menu Item Enabled action with entities produced by the Get Menu Item action. The
 * cases cover reading the enabled state afresh on each run, answering false whenever the item
 * can't be reached, and requiring the entity.
 */
#include "support/MenuActionTest.h"

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

// Named, not anonymous: the module's test files are compiled together, so
// this file's names must not meet theirs.
namespace IsMenuItemEnabledTests {

constexpr const char* action = "QxNv_Release_TestMenuItemForX";

class IsMenuItemEnabled : public MenuActionTest {
protected:
    // Runs the lookup action for a title, checks only that the outcome begins with "item: ", and
    // returns the resulting entity.
    json reference(const std::string& title) {
        EXPECT_EQ(run("QxNv_Release_GetMenuItemReference", withTarget(example, {{"title", title}})).substr(0, 6), "item: ");
        return lastValue();
    }
};

TEST_F(IsMenuItemEnabled, ReadsTheStateAfreshEveryTime) {
    const json copy = reference("Copy");
    const json disabled = reference("Disabled Item");
    // Counted after the references, since each lookup itself activates the target once.
    const int activationsBefore = activations();
    EXPECT_EQ(run(action, {{"menuItem", copy}}), "value: true");
    EXPECT_EQ(run(action, {{"menuItem", disabled}}), "value: false");

    // The enabled flags are flipped after the entities were taken; the answers follow the flags,
    // not the entities.
    item("Edit > Copy")->set(kAXEnabledAttribute, false);
    item("File > Disabled Item")->set(kAXEnabledAttribute, true);
    EXPECT_EQ(run(action, {{"menuItem", copy}}), "value: false");
    EXPECT_EQ(run(action, {{"menuItem", disabled}}), "value: true");
    // Nothing is activated, pressed or paused.
    EXPECT_EQ(activations(), activationsBefore);
    EXPECT_TRUE(pressed().empty());
    EXPECT_TRUE(env.pauses.empty());
}

TEST_F(IsMenuItemEnabled, AnythingThatHidesTheItemAnswersFalse) {
    const json alpha = reference("Alpha");
    json gone = alpha;
    // Points the entity at an application id that no installed program has.
    gone["app"] = {{"id", "org.example.gone"}, {"name", "Gone"}};
    json moved = alpha;
    // An item of that title exists, but not on this path.
    moved["pathSegments"] = {"Edit", "Alpha"};
    const int activationsBefore = activations();
    for (const auto& entity : {gone, moved}) EXPECT_EQ(run(action, {{"menuItem", entity}}), "value: false");
    // Nothing is opened or brought forward for it.
    EXPECT_TRUE(workspace->openedLocations().empty());
    EXPECT_EQ(activations(), activationsBefore);

    // Renaming the item hides it and restoring the title brings back true, so the path is resolved
    // on every run.
    item("File > Recent > Alpha")->set(kAXTitleAttribute, std::string("Beta"));
    EXPECT_EQ(run(action, {{"menuItem", alpha}}), "value: false");
    item("File > Recent > Alpha")->set(kAXTitleAttribute, std::string("Alpha"));
    EXPECT_EQ(run(action, {{"menuItem", alpha}}), "value: true");
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(run(action, {{"menuItem", alpha}}), "value: false");
}

// Without an entity the run stops with "needs: menuItem".
TEST_F(IsMenuItemEnabled, NeedsTheItem) { EXPECT_EQ(run(action, json::object()), "needs: menuItem"); }

} // namespace IsMenuItemEnabledTests
