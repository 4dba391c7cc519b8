/*
 * Exercises menu-item lookup on a fake application whose menu bar the MenuLookup fixture builds in
 * memory: by a " > " path, by a list of segments, and by title under a chosen matcher. found turns
 * each lookup result into the item's path or an "error: " text, so every expectation is a plain
 * string, most often compared with notFound. Other tests cover pressing, reading the enabled
 * state, and items made straight from an element. The MenuBarErrors tests tell a missing menu bar
 * apart from a program that is gone or does not answer. The last suite runs the shared fixture
 * lookup cases against an in-memory copy of the fixture menus.
 */
#include "AllyKit/AllyMenuBar.h"
#include "AllyKit/AllyMenuItem.h"
#include "support/FakeMenus.h"
#include "support/FixtureMenuCases.h"

#include <gtest/gtest.h>

#include <functional>

using namespace navorel;

namespace {

// File: New, Open…, "Trailing  ", a separator, Recent > (Alpha, Beta...,
// More > Deep Item), Disabled Item, Save, Save As…
// Edit: Copy, Paste
// Format: Font > (Bold, Italic)
// View: Page 2, Page X
class MenuLookup : public FakeMenus {
protected:
    // Builds the tree the comment above lists under the fake menu bar that FakeMenus provides.
    // Menus nest by passing a returned menu to addMenu, as Recent > More and Format > Font do.
    // Only separator and alpha are kept, for the tests that need the elements themselves.
    MenuLookup() {
        auto file = addMenu(bar, "File");
        addItem(file, "New");
        addItem(file, "Open\u2026");
        addItem(file, "Trailing  ");
        // An empty title stands for the separator; EmptyTitleKeepsItsSegment expects it to keep an
        // empty last segment in its path.
        separator = addItem(file, "");
        auto recent = addMenu(file, "Recent");
        alpha = addItem(recent, "Alpha");
        addItem(recent, "Beta...");
        addItem(addMenu(recent, "More"), "Deep Item");
        // The only item with its enabled attribute explicitly false; EnabledIsReadAfresh expects
        // isEnabled to report it as false.
        addItem(file, "Disabled Item")->set(kAXEnabledAttribute, false);
        addItem(file, "Save");
        addItem(file, "Save As\u2026");
        auto edit = addMenu(bar, "Edit");
        addItem(edit, "Copy");
        addItem(edit, "Paste");
        auto font = addMenu(addMenu(bar, "Format"), "Font");
        addItem(font, "Bold");
        addItem(font, "Italic");
        auto view = addMenu(bar, "View");
        addItem(view, "Page 2");
        addItem(view, "Page X");
    }

    // The separator element, passed straight to AllyMenuItem::make rather than found by a lookup.
    std::shared_ptr<FakeElement> separator;
    // The "File > Recent > Alpha" element, whose performed actions show what clicking a leaf item
    // does.
    std::shared_ptr<FakeElement> alpha;
};

// Turns a lookup result into one comparable string: the item's path on success, or "error: "
// followed by the error's raw text on failure.
std::string found(const std::expected<AllyMenuItem, AllyError>& item) {
    if (!item) return "error: " + std::string(rawValue(item.error()));
    return item->path();
}

// The text found gives for the not-found error; the expectations use it both for unknown paths and
// for blank input.
const std::string notFound = "error: The requested menu item couldn't be found";

struct PathCase {
    std::string path;
    bool isCaseInsensitive;
    std::string expected;
};

// Per the cases, extra blanks, doubled or leading and trailing separators, and missing spaces
// around ">" are all ignored. Three dots and the ellipsis character match each other in both
// directions. Case is ignored only when asked, a segment below a leaf is not found, and an empty
// path finds nothing.
TEST_F(MenuLookup, ByPath) {
    const std::vector<PathCase> cases{
        {"Format > Font > Bold", false, "Format > Font > Bold"},
        {"Format>Font>Bold", false, "Format > Font > Bold"},
        {"  Format >> Font > > Bold  ", false, "Format > Font > Bold"},
        {"Format\U001003CAFont \U001003CA Bold", false, "Format > Font > Bold"},
        {"> File > Open... >", false, "File > Open\u2026"},
        {"File > Recent > Beta\u2026", false, "File > Recent > Beta..."},
        {"file > open\u2026", true, "File > Open\u2026"},
        {"file > open\u2026", false, notFound},
        // Titles compare as they show: without the blanks a toolkit pads them with.
        {"File > Trailing", false, "File > Trailing"},
        {"Edit", false, "Edit"},
        {"File > New > Deeper", false, notFound},
        {"", false, notFound},
    };
    // The path is streamed into the failure message, because several cases share the same expected
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(found(AllyMenuItem::fromPath(running, c.path, c.isCaseInsensitive)), c.expected) << c.path;
    }
}

// The deepest path is found first, so each later miss is due to the one segment replaced with "X",
// or to an extra segment below the leaf.
TEST_F(MenuLookup, ByPathMissesAtEverySegment) {
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File > Recent > More > Deep Item", false)),
              "File > Recent > More > Deep Item");
    for (const char* path : {"X > Recent > More > Deep Item", "File > X > More > Deep Item", "File > Recent > X > Deep Item",
                             "File > Recent > More > X", "File > Recent > More > Deep Item > X"}) {
        EXPECT_EQ(found(AllyMenuItem::fromPath(running, path, false)), notFound) << path;
    }
}

// Absent and whitespace-only segments are dropped and trailing blanks are trimmed, so {"File",
// nullopt, " \n", "Open… "} finds "File > Open…". Once all segments are dropped, nothing is found.
TEST_F(MenuLookup, BySegmentsDropsAbsentAndBlankOnes) {
    EXPECT_EQ(found(AllyMenuItem::fromPathSegments(running, {"File", std::nullopt, " \n", "Open\u2026 "}, false)),
              "File > Open\u2026");
    EXPECT_EQ(found(AllyMenuItem::fromPathSegments(running, {std::nullopt, "Edit"}, false)), "Edit");
    EXPECT_EQ(found(AllyMenuItem::fromPathSegments(running, {std::nullopt, " "}, false)), notFound);
}

struct TitleCase {
    std::string title;
    StringMatcher condition;
    bool isCaseInsensitive;
    std::string expected;
};

// The matcher decides how the title compares. The answer is the path of the first match in menu
// order, so "Save" with contains finds "File > Save" rather than "Save As…". Blanks around the
// searched title and around item titles are ignored. A title of only blanks finds nothing.
TEST_F(MenuLookup, ByTitle) {
    const std::vector<TitleCase> cases{
        {"Edit", StringMatcher::contains, false, "Edit"},
        {"Save", StringMatcher::contains, false, "File > Save"},
        {"As\u2026", StringMatcher::endsWith, false, "File > Save As\u2026"},
        {"Deep", StringMatcher::beginsWith, false, "File > Recent > More > Deep Item"},
        {"beta\u2026", StringMatcher::exact, true, "File > Recent > Beta..."},
        {"beta\u2026", StringMatcher::exact, false, notFound},
        {"  Paste  ", StringMatcher::exact, false, "Edit > Paste"},
        {"Trailing", StringMatcher::exact, false, "File > Trailing"},
        {"ing", StringMatcher::endsWith, false, "File > Trailing"},
        {"^Trailing$", StringMatcher::regex, false, "File > Trailing"},
        {"^B.ld$", StringMatcher::regex, false, "Format > Font > Bold"},
        {"^ITAL", StringMatcher::regex, true, "Format > Font > Italic"},
        // The pattern stays as written: "\D" is not a digit, whatever the case.
        {"^page \\D$", StringMatcher::regex, true, "View > Page X"},
        {"^page \\d$", StringMatcher::regex, true, "View > Page 2"},
        {" \t ", StringMatcher::contains, false, notFound},
    };
    // The title is streamed into the failure message, since many cases expect the same error text.
    for (const auto& c : cases) {
        EXPECT_EQ(found(AllyMenuItem::fromTitle(running, c.title, c.isCaseInsensitive, c.condition)), c.expected) << c.title;
    }
}

// A filter that gives no answer ends the lookup with what went wrong, never
// with "not found": one that does not compile, and one whose match runs out
// of time (here on the first title it meets).
TEST_F(MenuLookup, ATitleFilterThatGivesNoAnswerIsAnError) {
    // Each pattern is paired with the specific error the lookup must return instead of the
    // not-found error.
    struct Case {
        std::string title;
        AllyError expected;
    };
    const std::vector<Case> cases{
        {"(", AllyError::titleFilterInvalid},
        {"[a-", AllyError::titleFilterInvalid},
        {"^(A+)+B", AllyError::titleFilterTimedOut},
    };
    // A 64-character title of 'A' with no 'B' makes the nested quantifier in "^(A+)+B" backtrack
    // for so long that the match hits its time limit.
    addItem(addMenu(bar, "Long"), std::string(64, 'A'));
    for (const auto& c : cases) {
        const auto item = AllyMenuItem::fromTitle(running, c.title, false, StringMatcher::regex);
        ASSERT_FALSE(item) << c.title;
        EXPECT_EQ(item.error(), c.expected) << c.title;
    }
}

// A prefix search finds "Trailing  ". The path and segments it reports are fed back into both path
// lookups, and both must find the same item under its trimmed title.
TEST_F(MenuLookup, AnItemWithAPaddedTitleIsFoundAgainByWhatItAnswered) {
    const auto item = AllyMenuItem::fromTitle(running, "Trail", false, StringMatcher::beginsWith);
    ASSERT_TRUE(item);
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, item->path(), false)), "File > Trailing");
    std::vector<std::optional<std::string>> segments(item->pathSegments().begin(), item->pathSegments().end());
    EXPECT_EQ(found(AllyMenuItem::fromPathSegments(running, segments, false)), "File > Trailing");
}

// The number of accessibility calls made for this pid is counted before and after the search, to
// show that a blank title reads no menu contents.
TEST_F(MenuLookup, BlankTitleSearchesNoMenu) {
    const long before = accessibility->calls(pid);
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "   ", false, StringMatcher::contains)), notFound);
    // The menu bar and its list of menus, and the menu bar once more (to
    // tell a missing item from a program that went away), nothing below.
    EXPECT_LE(accessibility->calls(pid) - before, 5);
}

// Per the expectations, pressing an item that opens a submenu first performs AXPick and then
// AXPress. A leaf item gets only AXPress.
TEST_F(MenuLookup, PressingOpensSubmenusFirst) {
    auto edit = AllyMenuItem::fromPath(running, "Edit", false);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isSubMenu());
    edit->click();
    // A null element gives an empty list, so the comparison fails instead of the null element
    // being cast and dereferenced.
    EXPECT_EQ(edit->element() ? std::static_pointer_cast<FakeElement>(edit->element())->performedActions()
                              : std::vector<std::string>{},
              (std::vector<std::string>{"AXPick", "AXPress"}));

    auto item = AllyMenuItem::fromPath(running, "File > Recent > Alpha", false);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isSubMenu());
    item->click();
    EXPECT_EQ(alpha->performedActions(), std::vector<std::string>{"AXPress"});
}

// The second read after changing the attribute shows that isEnabled reads the element each time
// rather than keeping the first answer.
TEST_F(MenuLookup, EnabledIsReadAfresh) {
    auto save = AllyMenuItem::fromPath(running, "File > Save", false);
    auto disabled = AllyMenuItem::fromPath(running, "File > Disabled Item", false);
    ASSERT_TRUE(save && disabled);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    // The text "yes" is not a boolean, and isEnabled is then expected to report false.
    std::static_pointer_cast<FakeElement>(save->element())->set(kAXEnabledAttribute, std::string("yes"));
    EXPECT_FALSE(save->isEnabled());
}

// Made directly from the separator element, this item is expected to keep its empty title as a
// segment, so its path ends in "File > ".
TEST_F(MenuLookup, EmptyTitleKeepsItsSegment) {
    auto item = AllyMenuItem::make(AllyApp::make(running), separator);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->pathSegments(), (std::vector<std::string>{"File", ""}));
    EXPECT_EQ(item->path(), "File > ");
}

// Both the menu bar element and a null element are expected to give no item from make.
TEST_F(MenuLookup, ElementsOfOtherRolesAreNoItems) {
    EXPECT_FALSE(AllyMenuItem::make(AllyApp::make(running), bar));
    EXPECT_FALSE(AllyMenuItem::make(AllyApp::make(running), nullptr));
}

// Unlike MenuLookup, this fixture adds no menus, so the menu bar from FakeMenus starts out empty.
class MenuBarErrors : public FakeMenus {};

TEST_F(MenuBarErrors, EachOnItsPath) {
    // No such application: it is gone.
    auto stranger = std::make_shared<FakeRunningApplication>("org.example.gone", "Gone");
    // No fake application is registered under this pid, and the lookup is expected to report
    // appQuit.
    stranger->setProcessIdentifier(99999);
    EXPECT_EQ(found(AllyMenuItem::fromPath(stranger, "File", false)), "error: " + std::string(rawValue(AllyError::appQuit)));

    // An empty menu bar.
    EXPECT_EQ(found(AllyMenuItem::fromTitle(running, "File", false, StringMatcher::exact)), notFound);
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File", false)), notFound);

    // A menu bar that isn't one, then none at all.
    application->set(kAXMenuBarAttribute, AXUIElement(accessibility->make(nullptr, kAXMenuRole, "")));
    // A menu bar attribute pointing at an element of the menu role is treated the same as having
    // no menu bar.
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File", false)), "error: The app doesn't have a menu bar");
    // With the attribute removed altogether, the lookup gives the same "no menu bar" error.
    application->remove(kAXMenuBarAttribute);
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File", false)), "error: The app doesn't have a menu bar");
}

// "No menu bar" only from a program that answered: one that does not answer,
// or quits before or during the lookup, is reported as such.
TEST_F(MenuBarErrors, AProgramThatDoesNotAnswerOrQuitsIsToldApartFromOneWithoutAMenuBar) {
    // Gives the fixture's own program one item, so the closing checks can show it both finding an
    // item and missing one.
    addItem(addMenu(bar, "File"), "Save");
    struct Case {
        const char* label;
        std::function<void(FakeAccessibility&, int pid)> program;
        AllyError expected;
    };
    const std::vector<Case> cases{
        {"stopped before the lookup", [](FakeAccessibility& a, int pid) { a.stopAnswering(pid); }, AllyError::appNotResponding},
        {"quit before the lookup", [](FakeAccessibility& a, int pid) { a.quit(pid); }, AllyError::appQuit},
        // The menu bar and the list of menus are read, then it is gone.
        {"quit during the lookup", [](FakeAccessibility& a, int pid) { a.quit(pid, 3); }, AllyError::appQuit},
    };
    // Each case uses a new pid above the fixture's, so the stopped or quit state set on one
    // program does not carry over to the next.
    int otherPid = pid;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ++otherPid;
        auto program = accessibility->addApplication(otherPid, "Other");
        auto menuBar = program->addChild(kAXMenuBarRole);
        program->set(kAXMenuBarAttribute, AXUIElement(menuBar));
        addItem(addMenu(menuBar, "File"), "Save");
        auto other = std::make_shared<FakeRunningApplication>("org.example.other", "Other");
        other->setProcessIdentifier(otherPid);
        // The program's failure is set up before the lookup starts, so the lookup meets it at the
        // point the case's label describes.
        c.program(*accessibility, otherPid);
        const auto item = AllyMenuItem::fromPath(other, "File > Nowhere", false);
        ASSERT_FALSE(item);
        EXPECT_EQ(item.error(), c.expected);
    }
    // Answering, it has the item or says it has none.
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File > Save", false)), "File > Save");
    EXPECT_EQ(found(AllyMenuItem::fromPath(running, "File > Nowhere", false)), notFound);
}

// The first two reads find no menu bar; the third is expected to find the one set in between, so
// an absent menu bar is not cached. Once found, the menu bar is still returned after its attribute
// is removed.
TEST_F(MenuBarErrors, AMissingMenuBarIsNotRemembered) {
    application->remove(kAXMenuBarAttribute);
    auto app = AllyApp::make(running);
    EXPECT_FALSE(app->menuBar());
    EXPECT_FALSE(app->menuBar());
    application->set(kAXMenuBarAttribute, AXUIElement(bar));
    EXPECT_TRUE(app->menuBar());
    // Found once, it is kept.
    application->remove(kAXMenuBarAttribute);
    EXPECT_TRUE(app->menuBar());
}

// Boolean reads of the frontmost and hidden attributes count a missing value, or a value of
// another type such as the text "true", as false. A real boolean written through setBoolValue
// reads as true.
TEST_F(MenuBarErrors, BooleanReadsOfOtherKindsAreFalse) {
    auto app = AllyApp::make(running);
    EXPECT_FALSE(app->isFrontmost());
    application->set(kAXFrontmostAttribute, true);
    EXPECT_TRUE(app->isFrontmost());
    application->set(kAXHiddenAttribute, std::string("true"));
    EXPECT_FALSE(app->isHidden());
    app->setBoolValue(kAXHiddenAttribute, true);
    EXPECT_TRUE(app->isHidden());
}

} // namespace

namespace {

// Builds the shared fixture menu tree under the fake menu bar instead of the hand-made one above.
class FixtureMenusInMemory : public FakeMenus {
protected:
    FixtureMenusInMemory() { buildFixtureMenus(bar); }
};

// Runs every shared lookup case against the in-memory menus and compares each with the expected
// answer stored with it; describe names the failing case.
TEST_F(FixtureMenusInMemory, FindTheSameItemsAsTheLiveFixtures) {
    for (const auto& lookup : fixtureLookups()) EXPECT_EQ(run(lookup, running), lookup.expected) << describe(lookup);
}

} // namespace
