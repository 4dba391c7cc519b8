// Which tabs Get Browser Tabs keeps of what the browser listed.
#include "TabActions/QxNv_Release_GetListOfTabs.h"
#include "support/ActionEnvironment.h"

#include <gtest/gtest.h>

#include <set>

using namespace navorel;
using namespace navorel::testing;

namespace {

using ListElements = GetListOfTabs_ListElementsOption;
using Privacy = GetListOfTabs_TabPrivacyOption;

// Chrome tab entity with the privacy flag set after it is built; by default the tab is standard.
BrowserTabEntity tab(const std::string& id, const std::string& title, const std::string& url, bool isPrivate = false) {
    auto entity = tabEntity(chrome, id, title, url);
    entity.isPrivate = isPrivate;
    return entity;
}

// Two windows, front one first; the second is private.
const std::vector<BrowserTabEntity> fixture{
    tab("1", "Action Movies", "https://films.example/genres/action"),
    tab("2", "Caf\u00e9 Opening Hours", "https://cafe.example/"),
    tab("3", "Inbox", "https://mail.example/inbox"),
    tab("4", "action figures", "https://shop.example/Action", true),
    tab("5", "Untitled", "", true),
};

// Parameters for one case. The defaults (all tabs, any privacy, both filters ignored) keep every
// tab, so each case names only what differs.
struct Choice {
    ListElements elements = ListElements::all;
    Privacy privacy = Privacy::any;
    StringFilterOption urlFilter = StringFilterOption::ignore;
    std::string pageURL;
    StringFilterOption titleFilter = StringFilterOption::ignore;
    std::string pageTitle;
};

// Sets every parameter on a fresh action and runs selectTabs over the fixture alone, with no
// browser. Returns the kept ids in order.
std::vector<std::string> kept(const Choice& choice) {
    QxNv_Release_GetListOfTabs action;
    action.listElements.set(choice.elements);
    action.tabPrivacy.set(choice.privacy);
    action.urlFilter.set(choice.urlFilter);
    action.pageURL.set(choice.pageURL);
    action.titleFilter.set(choice.titleFilter);
    action.pageTitle.set(choice.pageTitle);
    std::vector<std::string> ids;
    for (const auto& entity : action.selectTabs(fixture)) ids.push_back(entity.id());
    return ids;
}

} // namespace

TEST(GetListOfTabs, FiltersAndChoiceOverTheTabsOfTwoWindows) {
    using enum StringFilterOption;
    using IDs = std::vector<std::string>;
    struct Case {
        const char* label;
        Choice choice;
        IDs expected;
    };
    // Tab 2's title holds a composed é while one filter uses e plus a combining accent, so it
    // matches only through normalization. Tab 5's URL is empty, so equals "" keeps it while
    // contains "" keeps nothing. first, last and random apply after privacy and text filters: last
    // with a URL containing "example" gives 4, because 5 fails the filter.
    const std::vector<Case> cases{
        {"everything, in the browser's order", {}, {"1", "2", "3", "4", "5"}},
        {"standard windows only", {.privacy = Privacy::standard}, {"1", "2", "3"}},
        {"private windows only", {.privacy = Privacy::incognito}, {"4", "5"}},
        {"URL contains, any case", {.urlFilter = contains, .pageURL = "Action"}, {"1", "4"}},
        {"URL contains, case-sensitive", {.urlFilter = containsCaseSensitive, .pageURL = "Action"}, {"4"}},
        {"URL equals the whole text only", {.urlFilter = equals, .pageURL = "https://shop.example/action"}, IDs{}},
        {"URL equals an empty text: tabs without a URL", {.urlFilter = equals, .pageURL = ""}, {"5"}},
        {"URL contains an empty text: nothing", {.urlFilter = contains, .pageURL = ""}, IDs{}},
        {"title contains, any case", {.titleFilter = contains, .pageTitle = "action"}, {"1", "4"}},
        {"title contains, case-sensitive", {.titleFilter = containsCaseSensitive, .pageTitle = "action"}, {"4"}},
        {"title in another normal form", {.titleFilter = containsCaseSensitive, .pageTitle = "Cafe\u0301"}, {"2"}},
        {"title equals", {.titleFilter = equals, .pageTitle = "Inbox"}, {"3"}},
        {"both filters must pass",
         {.urlFilter = contains, .pageURL = "example", .titleFilter = contains, .pageTitle = "ACTION"},
         {"1", "4"}},
        {"privacy before text filters",
         {.privacy = Privacy::standard, .titleFilter = contains, .pageTitle = "action"},
         {"1"}},
        {"first after the filters", {.elements = ListElements::first, .privacy = Privacy::incognito}, {"4"}},
        {"last after the filters",
         {.elements = ListElements::last, .urlFilter = contains, .pageURL = "example"},
         {"4"}},
        {"first of one", {.elements = ListElements::first, .titleFilter = equals, .pageTitle = "Inbox"}, {"3"}},
        {"last of none", {.elements = ListElements::last, .titleFilter = equals, .pageTitle = "Nothing"}, IDs{}},
        {"random of none", {.elements = ListElements::random, .urlFilter = contains, .pageURL = ""}, IDs{}},
    };
    // SCOPED_TRACE attaches the case label to any failure inside this iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kept(c.choice), c.expected);
    }
}

TEST(GetListOfTabs, ARandomChoiceIsOneOfTheTabsThatPass) {
    std::set<std::string> seen;
    // 200 rounds over three candidates. Each round must give exactly one id, and all three must
    // appear. The chance of missing one is about 3·(2/3)^200, far below one in 10^30.
    for (int round = 0; round < 200; ++round) {
        const auto ids = kept({.elements = ListElements::random, .privacy = Privacy::standard});
        ASSERT_EQ(ids.size(), 1u);
        seen.insert(ids.front());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3"}));
}
