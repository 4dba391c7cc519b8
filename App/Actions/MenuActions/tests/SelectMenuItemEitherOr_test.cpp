/*
 * Tests the Select Menu Item Either/Or action against the fake example application. The cases
 * cover which alternative is pressed and with what delay, an unreadable enabled state, text checks
 * made before activation, and which of two failed lookups is reported. They also check that
 * application failures stay apart from lookup failures.
 */
#include "support/MenuActionTest.h"

#include <algorithm>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

// Named, not anonymous: the module's test files are compiled together, so
// this file's names must not meet theirs.
namespace SelectMenuItemEitherOrTests {

constexpr const char* action = "QxNv_Release_SelectMenuItemEitherOr";
// Expected outcome when neither alternative is found.
const std::string notFound = "AllyError.menuItemNotFound: The requested menu item couldn't be found";
// Expected outcome when an alternative was found but none is enabled.
const std::string inactive = "AllyError.menuItemInactive: The requested menu item is not active or enabled";

class SelectMenuItemEitherOr : public MenuActionTest {};

// In the last case empty segments are skipped, so path1 is File > Disabled Item, which is
// disabled, and path2 File > Recent > Alpha is pressed.
TEST_F(SelectMenuItemEitherOr, PressesTheFirstThatExistsAndIsEnabled) {
    struct Case {
        json parameters;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{{"title1", "New"}, {"title2", "Copy"}}, "item: File > New"},
        {{{"title1", "Disabled Item"}, {"title2", "Copy"}}, "item: Edit > Copy"},
        {{{"title1", "Nowhere"}, {"title2", "Copy"}}, "item: Edit > Copy"},
        {{{"title1", "New"}, {"title2", "Nowhere"}}, "item: File > New"},
        // A found but disabled item outranks item 1's not-found error.
        {{{"title1", "Nowhere"}, {"title2", "Disabled Item"}}, inactive},
        {{{"title1", "Disabled Item"}, {"title2", "Nowhere"}}, inactive},
        {{{"title1", "Disabled Item"}, {"title2", "Disabled Item"}, {"errorHandlingOption", "returnNothing"}},
         "nothing"},
        {{{"title1", "Nowhere"}, {"title2", "Nothing Either"}}, notFound},
        {{{"title1", "Nowhere"}, {"title2", "Nothing Either"}, {"errorHandlingOption", "returnNothing"}}, "nothing"},
        {{{"menuItemBasicsSelection", "path"}, {"path1", "File > Nowhere"}, {"path2", "edit > paste"},
          {"isFilterCaseInsensitive", true}},
         "item: Edit > Paste"},
        // Main menus alone are items too.
        {{{"menuItemBasicsSelection", "segmentedPath"}, {"path1MainMenuItem", "Edit"}, {"path2MainMenuItem", "File"}},
         "item: Edit"},
        {{{"menuItemBasicsSelection", "segmentedPath"}, {"path1MainMenuItem", "File"}, {"path1Segment2", "Disabled Item"},
          {"path2MainMenuItem", "File"}, {"path2Segment1", "Recent"}, {"path2Segment4", "Alpha"}},
         "item: File > Recent > Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters.dump());
        const auto before = pressed();
        const auto pausesBefore = env.pauses.size();
        json parameters = c.parameters;
        // A delay of 0.5 is added to every case so that each successful press can be matched to
        // exactly one pause.
        parameters["postActionDelay"] = "0.5";
        EXPECT_EQ(run(action, withTarget(example, parameters)), c.expected);

        auto now = pressed();
        // Removes earlier presses one by one, leaving only this run's presses in now.
        for (const auto& path : before) now.erase(std::ranges::find(now, path));
        // Only the pauses recorded during this run.
        const std::vector<double> pauses(env.pauses.begin() + static_cast<long>(pausesBefore), env.pauses.end());
        // A pressed item means exactly that path was pressed once and one 0.5 pause followed; any
        // other outcome pressed and paused nothing.
        if (c.expected.starts_with("item: ")) {
            EXPECT_EQ(now, std::vector<std::string>{c.expected.substr(6)});
            EXPECT_EQ(pauses, std::vector<double>{0.5});
        } else {
            EXPECT_EQ(now, std::vector<std::string>{});
            EXPECT_EQ(pauses, std::vector<double>{});
        }
    }
}

// With the enabled attribute removed the state can't be read and counts as disabled. The second
// alternative is then pressed, and with both removed the outcome is inactive.
TEST_F(SelectMenuItemEitherOr, AnUnreadableStateCountsAsDisabled) {
    item("File > New")->remove(kAXEnabledAttribute);
    EXPECT_EQ(run(action, withTarget(example, {{"title1", "New"}, {"title2", "Copy"}})), "item: Edit > Copy");
    item("Edit > Copy")->remove(kAXEnabledAttribute);
    EXPECT_EQ(run(action, withTarget(example, {{"title1", "New"}, {"title2", "Copy"}})), inactive);
}

// Texts are checked in requiredTexts order, and a segment alone does not satisfy a missing main
// menu item.
TEST_F(SelectMenuItemEitherOr, EachMissingTextStopsBeforeAnythingIsActivated) {
    for (const auto& [parameters, expected] : std::vector<std::pair<json, std::string>>{
             {json::object(), "needs: title1"},
             {{{"title2", "Copy"}}, "needs: title1"},
             {{{"title1", "New"}, {"title2", ""}}, "needs: title2"},
             {{{"menuItemBasicsSelection", "path"}, {"path1", "File > New"}, {"path2", " "}}, "needs: path2"},
             {{{"menuItemBasicsSelection", "segmentedPath"}, {"path1Segment1", "New"}}, "needs: path1MainMenuItem"},
             {{{"menuItemBasicsSelection", "segmentedPath"}, {"path1MainMenuItem", "File"}}, "needs: path2MainMenuItem"},
         }) {
        EXPECT_EQ(run(action, withTarget(example, parameters)), expected) << parameters.dump();
    }
    EXPECT_EQ(activations(), 0);
}

// Of two failed lookups the one that could not be finished is reported, with
// its own filter: it tells more than the other's "not found".
TEST_F(SelectMenuItemEitherOr, ALookupThatCouldNotBeFinishedIsReportedOverOneThatFoundNothing) {
    // Both orders report the regular expression error, so the choice does not depend on which
    // alternative failed first.
    for (const auto& [title1, title2] : {std::pair{"Nowhere", "(Ne"}, std::pair{"(Ne", "Nowhere"}}) {
        EXPECT_EQ(run(action, withTarget(example, {{"title1", title1}, {"title2", title2}, {"titleFilterSelection", "regex"}})),
                  "AllyError.titleFilterInvalid: The title filter \u201c(Ne\u201d isn't a valid regular expression")
            << title1 << " / " << title2;
    }
    EXPECT_TRUE(pressed().empty());
}

// A failed activation is returned even with returnNothing, while a missing menu bar is a lookup
// failure that returnNothing turns into "nothing".
TEST_F(SelectMenuItemEitherOr, FailuresOfTheApplicationAreNotLookupFailures) {
    EXPECT_EQ(run(action, withTarget(TargetContext("org.example.missing", "Missing"),
                                     {{"title1", "New"}, {"title2", "Copy"}, {"errorHandlingOption", "returnNothing"}})),
              "AllyError.appCouldNotBeActivated: No installed program has the id org.example.missing");
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(run(action, withTarget(example, {{"title1", "New"}, {"title2", "Copy"}})),
              "AllyError.appHasNoMenuBar: The app doesn't have a menu bar");
    EXPECT_EQ(run(action, withTarget(example, {{"title1", "New"}, {"title2", "Copy"}, {"errorHandlingOption", "returnNothing"}})),
              "nothing");
}

} // namespace SelectMenuItemEitherOrTests
