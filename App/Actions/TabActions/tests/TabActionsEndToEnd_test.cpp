// Each tab action run whole: its script composed with the shipped template and
// family library and run by the AppleScript interpreter against browsers held
// in memory, Google Chrome for the Chromium family and Safari.
#include "support/InMemoryBrowsersTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

// Fixture built on InMemoryBrowsersTest, whose env, chromeBrowser, safariBrowser and systemEvents
// the tests use. A browser has no windows until a test opens some.
class TabActionsEndToEnd : public InMemoryBrowsersTest<> {
protected:
    // The process list decides which browser counts as frontmost. Shortcuts is in front but is no
    // browser, so actions without a target context go to Chrome, the next one listed.
    TabActionsEndToEnd() {
        auto safariModel = safariBrowser;
        // The workflow tool is in front, Chrome right behind it.
        systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                    {"Google Chrome", "com.google.chrome", false, true, {}, {}},
                                    {"Safari", "com.apple.Safari", false, true, {}, {}}});
        // The lambda asks the Safari model for its window names on each query, so windows added
        // later in a test are seen.
        systemEvents->setWindowNames("Safari", [safariModel] { return safariModel->processWindowNames(); });
    }

    // Chrome: a front window with a news and a mail tab (mail active) and a
    // private window behind it with one shop tab.
    void openChromeWindows() {
        // activeTabIndex counts from 1, so 2 makes Mail the active tab; Mail is the tab Close Tab
        // closes in the first test.
        ChromiumWindow front;
        front.id = 1;
        front.activeTabIndex = 2;
        front.tabs = {ChromiumTab{.id = "n1", .title = "News", .url = "https://news.example/"},
                      ChromiumTab{.id = "m1", .title = "Mail", .url = "https://mail.example/"}};
        chromeBrowser->addWindow(front);
        ChromiumWindow incognito;
        // The incognito window has id 2. Tests target it by that id and expect tabs created there
        // to be private.
        incognito.id = 2;
        incognito.incognito = true;
        incognito.tabs = {ChromiumTab{.id = "s1", .title = "Action Figures", .url = "https://shop.example/action"}};
        chromeBrowser->addWindow(incognito);
    }

    // Safari: one window with two tabs, the second current.
    std::int64_t openSafariWindow() {
        ChromiumWindow window;
        window.activeTabIndex = 2;
        window.tabs = {ChromiumTab{.title = "Docs", .url = "https://docs.example/"},
                       ChromiumTab{.title = "Blog", .url = "https://blog.example/"}};
        return safariBrowser->addWindow(window);
    }

    static std::vector<std::string> titles(const ChromiumWindow& window) {
        std::vector<std::string> out;
        for (const auto& tab : window.tabs) out.push_back(tab.title);
        return out;
    }

    // Records a failure together with the error's JSON, then returns an empty entity so the
    // following checks fail instead of reading an absent value.
    BrowserTabEntity ok(const std::expected<IntentResult, ActionFailure>& outcome) {
        EXPECT_TRUE(outcome) << (outcome ? "" : toJSON(outcome.error()).dump());
        return outcome ? answeredTab(*outcome) : BrowserTabEntity{};
    }
};

} // namespace

// With no parameters, the action skips past Shortcuts to Chrome and closes its active tab. The
// answer describes the closed tab with id 0, as the script sets it.
TEST_F(TabActionsEndToEnd, CloseTabClosesTheFrontTabOfTheFrontmostBrowser) {
    openChromeWindows();

    const auto closed = ok(env.run("QxNv_Release_CloseTab", json::object()));

    EXPECT_EQ(closed.fullID, "com.google.chrome:0");
    EXPECT_EQ(closed.targetContext, chrome);
    EXPECT_EQ(closed.title, "Mail");
    EXPECT_EQ(closed.url, "https://mail.example/");
    EXPECT_THAT(titles(chromeBrowser->windows().at(0)), ElementsAre("News"));
}

// The context says Chrome, yet the Safari tab is closed: a given tab's own browser wins.
TEST_F(TabActionsEndToEnd, CloseTabClosesAGivenSafariTab) {
    const auto window = openSafariWindow();
    const auto tab = tabEntity(safari, std::to_string(window) + ":1", "Docs");

    const auto closed = ok(env.run("QxNv_Release_CloseTab", {{"targetContext", entityJSON(chrome)},
                                                             {"tabSelection", "specificTab"},
                                                             {"targetTab", entityJSON(tab)}}));

    EXPECT_EQ(closed.fullID, "com.apple.safari:0");
    EXPECT_EQ(closed.title, "Docs");
    EXPECT_THAT(titles(safariBrowser->windows().at(0)), ElementsAre("Blog"));
}

// Chrome is running but has no window, so all four actions stop with noOpenWindows and none of
// them runs any JavaScript.
TEST_F(TabActionsEndToEnd, ABrowserWithoutWindowsHasNoTabToWorkOn) {
    const auto params = json{{"targetContext", entityJSON(chrome)}};
    EXPECT_EQ(failureOf(env.run("QxNv_Release_CloseTab", params)), "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_EQ(failureOf(env.run("QxNv_Release_GetDetailsOfTab", params)), "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_EQ(failureOf(env.run("QxNv_Release_CreateTab", params)), "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_EQ(failureOf(env.run("QxNv_Release_OpenInTab", {{"targetContext", entityJSON(chrome)},
                                                             {"newURL", "https://example.com/"}})),
              "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_TRUE(chromeBrowser->executedJavascript().empty());
}

// Focusing the tab in the incognito window moves that window to the front of windows(). Its only
// tab, index 1, becomes active, and the browser is activated once.
TEST_F(TabActionsEndToEnd, FocusTabBringsABackgroundWindowAndItsTabForward) {
    openChromeWindows();
    const auto before = chromeBrowser->windows();

    const auto focused = ok(env.run("QxNv_Release_FocusTab", {{"targetTab", entityJSON(tabEntity(chrome, "s1"))}}));

    EXPECT_EQ(focused.fullID, "com.google.chrome:s1");
    EXPECT_EQ(focused.title, "Action Figures");
    EXPECT_TRUE(focused.isPrivate);
    const auto after = chromeBrowser->windows();
    EXPECT_EQ(after.at(0).id, 2);
    EXPECT_EQ(after.at(0).activeTabIndex, 1);
    EXPECT_EQ(chromeBrowser->activationCount(), 1);
}

// An unknown id fails with tabNotFound.
TEST_F(TabActionsEndToEnd, FocusTabOnAClosedTabFindsNoTab) {
    openChromeWindows();
    EXPECT_EQ(failureOf(env.run("QxNv_Release_FocusTab", {{"targetTab", entityJSON(tabEntity(chrome, "gone"))}})),
              "AppleScriptRuntimeError.tabNotFound");
}

// The quoted id is compared as text against the tab ids, matches none and fails with tabNotFound,
// so neither front-window tab is closed.
TEST_F(TabActionsEndToEnd, AnIdentifierWithQuotesIsLookedUpAsTextAndNotRun) {
    openChromeWindows();
    const auto hostile = tabEntity(chrome, R"(m1" & (do shell script "touch /tmp/navorel-injected") & ")");

    EXPECT_EQ(failureOf(env.run("QxNv_Release_CloseTab", {{"targetContext", entityJSON(chrome)},
                                                            {"tabSelection", "specificTab"},
                                                            {"targetTab", entityJSON(hostile)}})),
              "AppleScriptRuntimeError.tabNotFound");
    EXPECT_EQ(chromeBrowser->windows().at(0).tabs.size(), 2u);
}

// The selection's HTML is converted to Markdown, where <i> becomes underscores, and to RTFD. The
// page HTML and text pass through unchanged.
TEST_F(TabActionsEndToEnd, DetailsOfTheFrontTabCarryItsPageAndSelection) {
    chromeBrowser->addWindow({.tabs = {{.id = "a1", .title = "Article", .url = "https://news.example/a"}}});
    chromeBrowser->setPage("a1", {.selectionText = "there",
                                  .selectionHTML = "<p>Hi <i>there</i></p>",
                                  .html = "<html><body><p>Hi <i>there</i></p></body></html>",
                                  .text = "Hi there"});

    const auto tab = ok(env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)}}));

    EXPECT_EQ(tab.fullID, "com.google.chrome:a1");
    EXPECT_EQ(tab.htmlDocument, "<html><body><p>Hi <i>there</i></p></body></html>");
    EXPECT_EQ(tab.textContent, "Hi there");
    EXPECT_EQ(tab.selectionText, "there");
    ASSERT_TRUE(tab.selectionMD);
    EXPECT_THAT(*tab.selectionMD, ::testing::StartsWith("Hi _there_"));
    EXPECT_TRUE(tab.selectionRTFD);
}

// Tables nested in header cells beside rows padded to match them: the
// Markdown doubles with every level, hundreds of megabytes at 24.
TEST_F(TabActionsEndToEnd, DetailsOfATabWhoseSelectionIsTooLargeAsMarkdown) {
    // With twenty-four levels the conversion fails. selectionMD then holds the fixed error text,
    // while RTFD is still produced and the action still succeeds.
    std::string nested;
    for (int level = 0; level < 24; ++level) nested += "<table><tr><td>table><tr><th>h";
    chromeBrowser->addWindow({.tabs = {{.id = "n1", .title = "Nested", .url = "https://nested.example/"}}});
    chromeBrowser->setPage("n1", {.selectionText = "h",
                                  .selectionHTML = nested,
                                  .html = "<html><body>" + nested + "</body></html>",
                                  .text = "h"});

    const auto tab = ok(env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)}}));

    EXPECT_EQ(tab.fullID, "com.google.chrome:n1");
    EXPECT_EQ(tab.selectionMD, "ERROR: Unable to convert HTML");
    EXPECT_TRUE(tab.selectionRTFD);
}

// With an empty selection, selectionText is an empty string and neither Markdown nor RTFD is
// produced.
TEST_F(TabActionsEndToEnd, DetailsOfAGivenSafariTabWithoutASelection) {
    const auto window = openSafariWindow();
    const auto given = tabEntity(safari, std::to_string(window) + ":1", "Docs");

    const auto tab = ok(env.run("QxNv_Release_GetDetailsOfTab", {{"targetContext", entityJSON(chrome)},
                                                                 {"tabSelection", "specificTab"},
                                                                 {"targetTab", entityJSON(given)}}));

    EXPECT_EQ(tab.fullID, "com.apple.safari:" + std::to_string(window) + ":1");
    EXPECT_EQ(tab.targetContext, safari);
    EXPECT_EQ(tab.title, "Docs");
    EXPECT_EQ(tab.selectionText, "");
    EXPECT_FALSE(tab.selectionMD);
    EXPECT_FALSE(tab.selectionRTFD);
}

// The three window types run in order on the same browser, so later checks see earlier tabs. The
// new window is listed first afterwards, which is why its tab is read from windows().at(0). The
// unknown window id 99 fails with windowNotFound.
TEST_F(TabActionsEndToEnd, CreateTabInTheFrontANewOrAGivenWindow) {
    openChromeWindows();
    const auto params = [](const char* type) {
        return json{{"targetContext", entityJSON(chrome)}, {"windowType", type}};
    };

    const auto inFront = ok(env.run("QxNv_Release_CreateTab", params("frontWindow")));
    EXPECT_THAT(titles(chromeBrowser->windows().at(0)), ElementsAre("News", "Mail", "New Tab"));
    EXPECT_EQ(inFront.fullID, "com.google.chrome:" + chromeBrowser->windows().at(0).tabs.back().id);

    auto inGiven = params("specificWindow");
    inGiven["targetWindow"] = entityJSON(windowEntity(chrome, "2"));
    const auto given = ok(env.run("QxNv_Release_CreateTab", inGiven));
    EXPECT_THAT(titles(*chromeBrowser->window(2)), ElementsAre("Action Figures", "New Tab"));
    EXPECT_TRUE(given.isPrivate);

    const auto inNew = ok(env.run("QxNv_Release_CreateTab", params("newWindow")));
    const auto windows = chromeBrowser->windows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(inNew.fullID, "com.google.chrome:" + windows.at(0).tabs.at(0).id);

    inGiven["targetWindow"] = entityJSON(windowEntity(chrome, "99"));
    EXPECT_EQ(failureOf(env.run("QxNv_Release_CreateTab", inGiven)), "AppleScriptRuntimeError.windowNotFound");
}

// A new window needs no existing window, unlike the front-window case that fails with
// noOpenWindows. Its first tab gets position 1.
TEST_F(TabActionsEndToEnd, CreateTabInANewSafariWindowNeedsNoWindowBefore) {
    const auto created = ok(env.run("QxNv_Release_CreateTab", {{"targetContext", entityJSON(safari)},
                                                               {"windowType", "newWindow"}}));

    const auto windows = safariBrowser->windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(created.fullID, "com.apple.safari:" + std::to_string(windows[0].id) + ":1");
}

// Tabs come window by window from front to back, and in tab order within each window. That gives
// n1 and m1 from the front window, then s1 from the incognito one, which alone is private.
TEST_F(TabActionsEndToEnd, GetBrowserTabsListsTheFrontmostBrowsersTabsFrontToBack) {
    openChromeWindows();

    const auto outcome = env.run("QxNv_Release_GetListOfTabs", json::object());

    ASSERT_TRUE(outcome);
    const auto tabs = answeredTabs(*outcome);
    std::vector<std::string> ids;
    for (const auto& tab : tabs) ids.push_back(tab.fullID);
    EXPECT_THAT(ids, ElementsAre("com.google.chrome:n1", "com.google.chrome:m1", "com.google.chrome:s1"));
    EXPECT_FALSE(tabs[0].isPrivate);
    EXPECT_TRUE(tabs[2].isPrivate);
}

TEST_F(TabActionsEndToEnd, GetBrowserTabsFiltersAndChooses) {
    openChromeWindows();
    // Adds the Chrome context and collects short tab ids. A failed run records a failure and
    // yields an empty list.
    const auto idsOf = [this](json parameters) {
        parameters["targetContext"] = entityJSON(chrome);
        std::vector<std::string> ids;
        const auto outcome = env.run("QxNv_Release_GetListOfTabs", parameters);
        EXPECT_TRUE(outcome);
        if (outcome) {
            for (const auto& tab : answeredTabs(*outcome)) ids.push_back(tab.id());
        }
        return ids;
    };

    EXPECT_THAT(idsOf({{"tabPrivacy", "standard"}}), ElementsAre("n1", "m1"));
    EXPECT_THAT(idsOf({{"tabPrivacy", "incognito"}}), ElementsAre("s1"));
    // contains ignores case, so "action" matches the title "Action Figures". containsCaseSensitive
    // with "Action" matches no URL, since all of them are lowercase.
    EXPECT_THAT(idsOf({{"titleFilter", "contains"}, {"pageTitle", "action"}}), ElementsAre("s1"));
    EXPECT_THAT(idsOf({{"urlFilter", "containsCaseSensitive"}, {"pageURL", "Action"}}), ::testing::IsEmpty());
    EXPECT_THAT(idsOf({{"urlFilter", "equals"}, {"pageURL", "https://mail.example/"}}), ElementsAre("m1"));
    // Filters apply before choosing. last picks m1 from the standard tabs n1 and m1, and random
    // has only n1 left, so its result is fixed.
    EXPECT_THAT(idsOf({{"listElements", "last"}, {"tabPrivacy", "standard"}}), ElementsAre("m1"));
    EXPECT_THAT(idsOf({{"listElements", "random"}, {"urlFilter", "contains"}, {"pageURL", "news"}}), ElementsAre("n1"));
}

// Safari ids follow the window:position form. A browser with no window gives an empty list, not
// the noOpenWindows failure of the other actions.
TEST_F(TabActionsEndToEnd, GetBrowserTabsOfSafariAndOfABrowserWithoutWindows) {
    const auto window = openSafariWindow();

    const auto safariTabs = env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(safari)}});
    ASSERT_TRUE(safariTabs);
    std::vector<std::string> ids;
    for (const auto& tab : answeredTabs(*safariTabs)) ids.push_back(tab.fullID);
    const auto prefix = "com.apple.safari:" + std::to_string(window) + ":";
    EXPECT_THAT(ids, ElementsAre(prefix + "1", prefix + "2"));

    const auto none = env.run("QxNv_Release_GetListOfTabs", {{"targetContext", entityJSON(chrome)}});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value(), json::array());
}

TEST_F(TabActionsEndToEnd, GetBrowserTabsFailsAsTheOtherActionsDoWhenNoBrowserIsInFront) {
    openChromeWindows();
    // Chrome still has windows, but with no browser among the processes both actions fail. The
    // list action reports the very same error JSON as Get Details.
    systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                {"gedit", "org.gnome.gedit", false, true, {}, {}}});

    const auto details = env.run("QxNv_Release_GetDetailsOfTab", json::object());
    const auto outcome = env.run("QxNv_Release_GetListOfTabs", json::object());

    ASSERT_NE(actionErrorOf(details), nullptr);
    ASSERT_NE(actionErrorOf(outcome), nullptr);
    EXPECT_EQ(actionErrorOf(outcome)->toJSON(), actionErrorOf(details)->toJSON());
}

TEST_F(TabActionsEndToEnd, OpenURLInEachKindOfTab) {
    openChromeWindows();
    // Each call adds the Chrome context. All calls share the same windows, so later checks include
    // the earlier changes.
    const auto open = [this](json parameters) {
        parameters["targetContext"] = entityJSON(chrome);
        return ok(env.run("QxNv_Release_OpenInTab", parameters));
    };

    // Without targetSelection the URL goes into the active front tab, m1, and the answered title
    // is the new URL.
    const auto front = open({{"newURL", "https://a.example/"}});
    EXPECT_EQ(front.fullID, "com.google.chrome:m1");
    EXPECT_EQ(front.title, "https://a.example/");
    EXPECT_EQ(chromeBrowser->windows().at(0).tabs.at(1).url, "https://a.example/");

    // newTabInFrontWindow appends a third tab that carries the URL.
    const auto fresh = open({{"newURL", "https://b.example/"}, {"targetSelection", "newTabInFrontWindow"}});
    const auto frontTabs = chromeBrowser->windows().at(0).tabs;
    ASSERT_EQ(frontTabs.size(), 3u);
    EXPECT_EQ(fresh.fullID, "com.google.chrome:" + frontTabs.back().id);
    EXPECT_EQ(frontTabs.back().url, "https://b.example/");

    // A tab opened in incognito window 2 is private.
    const auto inWindow = open({{"newURL", "https://c.example/"},
                                {"targetSelection", "newTabInWindow"},
                                {"targetWindow", entityJSON(windowEntity(chrome, "2"))}});
    EXPECT_EQ(chromeBrowser->window(2)->tabs.back().url, "https://c.example/");
    EXPECT_TRUE(inWindow.isPrivate);

    // The query string with & reaches the tab unchanged.
    const auto given = open({{"newURL", "https://d.example/?q=1&r=2"},
                             {"targetSelection", "specificTab"},
                             {"targetTab", entityJSON(tabEntity(chrome, "n1"))}});
    EXPECT_EQ(given.fullID, "com.google.chrome:n1");
    EXPECT_EQ(given.title, "https://d.example/?q=1&r=2");
    EXPECT_EQ(chromeBrowser->windows().at(0).tabs.at(0).url, "https://d.example/?q=1&r=2");
}

// The Safari tab is found by its window:position id despite the Chrome context, and its answered
// title is the URL.
TEST_F(TabActionsEndToEnd, OpenURLInAGivenSafariTabTitlesItWithTheURL) {
    const auto window = openSafariWindow();
    const auto given = tabEntity(safari, std::to_string(window) + ":1", "Docs");

    const auto opened = ok(env.run("QxNv_Release_OpenInTab", {{"targetContext", entityJSON(chrome)},
                                                              {"newURL", "https://e.example/"},
                                                              {"targetSelection", "specificTab"},
                                                              {"targetTab", entityJSON(given)}}));

    EXPECT_EQ(opened.fullID, "com.apple.safari:" + std::to_string(window) + ":1");
    EXPECT_EQ(opened.title, "https://e.example/");
    EXPECT_EQ(safariBrowser->windows().at(0).tabs.at(0).url, "https://e.example/");
}

// Chrome has no windows here, yet the failure is windowNotFound: the given-window path looks the
// window up without first checking for open windows.
TEST_F(TabActionsEndToEnd, OpenURLInAWindowThatIsGoneFindsNoWindowWithoutCountingWindows) {
    EXPECT_EQ(failureOf(env.run("QxNv_Release_OpenInTab", {{"targetContext", entityJSON(chrome)},
                                                             {"newURL", "https://f.example/"},
                                                             {"targetSelection", "newTabInWindow"},
                                                             {"targetWindow", entityJSON(windowEntity(chrome, "5"))}})),
              "AppleScriptRuntimeError.windowNotFound");
}
