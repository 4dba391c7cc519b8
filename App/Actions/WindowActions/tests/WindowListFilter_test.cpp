// Which windows Get Browser Windows keeps of what the browser listed.
#include "WindowActions/QxNv_Release_GetListOfWindows.h"
#include "support/WindowActionEnvironment.h"

#include <gtest/gtest.h>

#include <set>

using namespace navorel;
using namespace navorel::testing;

namespace {

using ListElements = GetListOfWindows_ListElementsOption;
using Privacy = GetListOfWindows_PrivacyFilterOption;
using Visibility = GetListOfWindows_VisibilityFilterOption;

// Front to back.
const std::vector<BrowserWindowEntity> fixture{
    windowEntity(chrome, "1", "Action Movies"),
    windowEntity(chrome, "2", "Caf\u00e9 Opening Hours", false, false),
    windowEntity(chrome, "3", "action figures", true),
    windowEntity(chrome, "4", "", true, false),
    windowEntity(chrome, "5", "Inbox"),
};

// The defaults keep every window: all elements, any privacy, any visibility and an ignored title.
struct Choice {
    ListElements elements = ListElements::all;
    Privacy privacy = Privacy::any;
    Visibility visibility = Visibility::any;
    StringFilterOption titleFilter = StringFilterOption::ignore;
    std::string title;
};

// Options are set on a fresh action and only selectWindows runs, with no script; ids are returned
// in the order selected.
std::vector<std::string> kept(const Choice& choice, const std::vector<BrowserWindowEntity>& windows = fixture) {
    QxNv_Release_GetListOfWindows action;
    action.listElements.set(choice.elements);
    action.privacyFilter.set(choice.privacy);
    action.visibilityFilter.set(choice.visibility);
    action.titleFilter.set(choice.titleFilter);
    action.titleString.set(choice.title);
    std::vector<std::string> ids;
    for (const auto& window : action.selectWindows(windows)) ids.push_back(window.id());
    return ids;
}

using Ids = std::vector<std::string>;

} // namespace

// In the fixture, windows 3 and 4 are private and windows 2 and 4 are hidden, as the privacy and
// visibility cases show. Window 2's title uses a precomposed é, and equals matches it with e
// followed by a combining accent. Window 4's empty title matches equals "", but neither contains
// variant matches the empty text on any window. "first" and "last" pick among the filtered
// windows.
TEST(WindowListFilter, FiltersAndChoiceOverFiveWindows) {
    using enum StringFilterOption;
    struct Case {
        const char* label;
        Choice choice;
        Ids expected;
    };
    const std::vector<Case> cases{
        {"no filter", {}, {"1", "2", "3", "4", "5"}},
        {"standard windows", {.privacy = Privacy::standard}, {"1", "2", "5"}},
        {"private windows", {.privacy = Privacy::incognito}, {"3", "4"}},
        {"visible windows", {.visibility = Visibility::visible}, {"1", "3", "5"}},
        {"hidden windows", {.visibility = Visibility::hidden}, {"2", "4"}},
        {"ignore never reads the text", {.titleFilter = ignore, .title = "nothing like it"}, {"1", "2", "3", "4", "5"}},
        {"contains folds case", {.titleFilter = contains, .title = "ACTION"}, {"1", "3"}},
        {"case-sensitive contains", {.titleFilter = containsCaseSensitive, .title = "action"}, {"3"}},
        {"equals is whole and case-sensitive", {.titleFilter = equals, .title = "action figures"}, {"3"}},
        {"equals differs in case only", {.titleFilter = equals, .title = "Action figures"}, {}},
        {"equals a canonically equivalent text", {.titleFilter = equals, .title = "Cafe\u0301 Opening Hours"}, {"2"}},
        {"equals the empty text", {.titleFilter = equals, .title = ""}, {"4"}},
        {"contains the empty text", {.titleFilter = contains, .title = ""}, {}},
        {"case-sensitive contains the empty text", {.titleFilter = containsCaseSensitive, .title = ""}, {}},
        {"filter text is not trimmed", {.titleFilter = contains, .title = " inbox"}, {}},
        {"first among the filtered, not the frontmost", {.elements = ListElements::first, .privacy = Privacy::incognito}, {"3"}},
        {"last among the filtered", {.elements = ListElements::last, .visibility = Visibility::visible}, {"5"}},
        {"last of all", {.elements = ListElements::last}, {"5"}},
        {"first of nothing", {.elements = ListElements::first, .titleFilter = equals, .title = "x"}, {}},
        {"random of one", {.elements = ListElements::random, .titleFilter = contains, .title = "inbox"}, {"5"}},
        {"random of nothing", {.elements = ListElements::random, .titleFilter = contains, .title = ""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kept(c.choice), c.expected);
    }
}

TEST(WindowListFilter, RandomAnswersOneWindowAndReachesEach) {
    std::set<std::string> seen;
    // At most 200 draws are made, stopping once each of the five windows has been seen; every draw
    // must keep exactly one window.
    for (int i = 0; i < 200 && seen.size() < fixture.size(); ++i) {
        const auto one = kept({.elements = ListElements::random});
        ASSERT_EQ(one.size(), 1u);
        seen.insert(one.front());
    }
    EXPECT_EQ(seen.size(), fixture.size());
}

// Names are matched by fullID, so the Safari entry changes none of these Chrome windows. The given
// name replaces the title untrimmed and is what the title filter then compares.
TEST(WindowListFilter, GivenNamesReplaceTheTitlesOfTheirWindowsOnly) {
    auto windows = fixture;
    applyGivenWindowNames(windows, {{"com.google.chrome:2", " Named "}, {"com.apple.safari:1", "Not this one"}});
    EXPECT_EQ(windows[0].windowTitle, "Action Movies");
    EXPECT_EQ(windows[1].windowTitle, " Named ");
    EXPECT_EQ(kept({.titleFilter = StringFilterOption::equals, .title = " Named "}, windows), Ids{"2"});
}
