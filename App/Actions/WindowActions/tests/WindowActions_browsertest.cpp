// The window actions against a private headless Chromium, each checked
// against the browser's own view of its targets, contexts and windows.
#include "support/ChromiumActionTest.h"
#include "support/WindowActionEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

// Where the browser itself shows a page: its target, browser context and window.
struct PagePlace {
    // Id of the page target that Target.getTargets reports for the URL.
    std::string targetId;
    // Empty when the target reports no browserContextId.
    std::string browserContextId;
    // Decimal text of the windowId from Browser.getWindowForTarget, so it can be compared with the
    // id the action answers.
    std::string windowId;
};

class WindowActionsBrowserTest : public ChromiumActionTest<WindowActionEnvironment> {
protected:
    // The two pages are served once for the whole suite; their page titles differ from the window
    // names the tests give.
    static void SetUpTestSuite() {
        ChromiumActionTest::SetUpTestSuite();
        pages->setPage("/alpha", {.body = "<title>Alpha</title><p>a</p>"});
        pages->setPage("/beta", {.body = "<title>Beta</title><p>b</p>"});
    }
    // A new window of the test browser showing `path`, made by the action.
    BrowserWindowEntity create(const std::string& path, const std::string& name, bool isPrivate = false) {
        // windowType is always sent, standardWindow when not private, and newURL is the page
        // server's full URL for the path.
        const auto outcome = env.run("QxNv_Release_CreateWindow",
                                     {{"targetContext", entityJSON(chromium)},
                                      {"windowType", isPrivate ? "privateWindow" : "standardWindow"},
                                      {"name", name},
                                      {"newURL", pages->url(path)}});
        EXPECT_TRUE(outcome) << failureOf(outcome);
        return outcome ? answeredWindow(*outcome) : BrowserWindowEntity{};
    }

    // Any targetContext in the parameters is replaced by the test browser's. Failure here records
    // no failure text and yields an empty list.
    std::vector<BrowserWindowEntity> list(json parameters = json::object()) {
        parameters["targetContext"] = entityJSON(chromium);
        const auto outcome = env.run("QxNv_Release_GetListOfWindows", parameters);
        EXPECT_TRUE(outcome);
        return outcome ? answeredWindows(*outcome) : std::vector<BrowserWindowEntity>{};
    }

    // The browser's own place of the page at `url`, once it shows it.
    std::optional<PagePlace> placeOf(const std::string& url) {
        PagePlace place;
        // The lambda is handed to eventually and answers false until a page target whose URL is
        // exactly `url` appears, because the page may not be listed as soon as the action returns.
        const bool shown = eventually([&] {
            auto targets = harness->raw()->call("Target.getTargets");
            if (!targets) return false;
            for (const auto& target : targets->at("targetInfos")) {
                // The first page target with an exactly equal URL wins, so `url` must be in the
                // same form the browser reports.
                if (target.at("type") == "page" && target.at("url") == url) {
                    place.targetId = target.at("targetId").get<std::string>();
                    place.browserContextId = target.value("browserContextId", "");
                    return true;
                }
            }
            return false;
        });
        // A page that never shows leaves no place at all, not a partial one.
        if (!shown) return std::nullopt;
        // The window comes from a second protocol call keyed by the target found above.
        auto home = harness->raw()->call("Browser.getWindowForTarget", {{"targetId", place.targetId}});
        if (!home) return std::nullopt;
        place.windowId = std::to_string(home->at("windowId").get<std::int64_t>());
        return place;
    }

    // Target.getBrowserContexts lists only the contexts created with Target.createBrowserContext,
    // not the default one, so membership is taken as privacy; a failed call counts as not private.
    bool isPrivateContext(const std::string& browserContextId) {
        auto contexts = harness->raw()->call("Target.getBrowserContexts");
        if (!contexts) return false;
        const auto ids = contexts->at("browserContextIds").get<std::vector<std::string>>();
        return std::ranges::find(ids, browserContextId) != ids.end();
    }
};

} // namespace

TEST_F(WindowActionsBrowserTest, NamedStandardAndPrivateWindowsAreMadeAndListed) {
    const auto standard = create("/alpha", "Work \"A\"");
    const auto incognito = create("/beta", "Private notes", true);

    // Each window is checked with its page path and the privacy it was made with.
    for (const auto& [window, path, isPrivate] :
         {std::tuple{standard, "/alpha", false}, std::tuple{incognito, "/beta", true}}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(window.isPrivate, isPrivate);
        const auto place = placeOf(pages->url(path));
        ASSERT_TRUE(place) << "the browser never showed " << path;
        // The window id the action answered must be the browser's own window of that page.
        EXPECT_EQ(place->windowId, window.id());
        EXPECT_EQ(isPrivateContext(place->browserContextId), isPrivate);
    }

    const auto windows = list();
    ASSERT_GE(windows.size(), 3u);  // the browser's start window stays behind
    // The new windows come first, the private one, made last, in front, and each is titled by its
    // given name rather than by its page title.
    EXPECT_EQ(windows[0].fullID, incognito.fullID);
    EXPECT_EQ(windows[0].windowTitle, "Private notes");
    EXPECT_TRUE(windows[0].isPrivate);
    EXPECT_EQ(windows[1].fullID, standard.fullID);
    EXPECT_EQ(windows[1].windowTitle, "Work \"A\"");
    EXPECT_FALSE(windows[1].isPrivate);

    // Only the private window is kept; the start window and the standard window are dropped.
    const auto privateOnly = list({{"privacyFilter", "incognito"}});
    ASSERT_EQ(privateOnly.size(), 1u);
    EXPECT_EQ(privateOnly[0].fullID, incognito.fullID);
    // An equals filter on a name holding quotes finds just that window.
    const auto named = list({{"titleFilter", "equals"}, {"title", "Work \"A\""}});
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].fullID, standard.fullID);
}

TEST_F(WindowActionsBrowserTest, AFocusedWindowBecomesTheFrontWindow) {
    const auto back = create("/alpha", "Back");
    const auto front = create("/beta", "Front");
    // Precondition: the window made last is in front before the focus.
    ASSERT_EQ(list({{"listElements", "first"}}).at(0).fullID, front.fullID);

    const auto outcome = env.run("QxNv_Release_FocusWindow", {{"targetWindow", entityJSON(back)}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    const auto focused = answeredWindow(*outcome);
    EXPECT_EQ(focused.fullID, back.fullID);
    EXPECT_EQ(focused.windowTitle, "Back");
    // Focusing must not move the page; it stays in the focused window.
    const auto place = placeOf(pages->url("/alpha"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->windowId, focused.id());
    EXPECT_EQ(list({{"listElements", "first"}}).at(0).fullID, back.fullID);
    // Get Frontmost Window agrees with the first listed window after the focus.
    const auto frontmost = env.run("QxNv_Release_GetFrontmostWindow", {{"targetContext", entityJSON(chromium)}});
    ASSERT_TRUE(frontmost) << failureOf(frontmost);
    EXPECT_EQ(answeredWindow(*frontmost).fullID, back.fullID);
}

TEST_F(WindowActionsBrowserTest, AClosedWindowLeavesTheBrowser) {
    const auto window = create("/alpha", "Short-lived");
    const std::string url = pages->url("/alpha");
    // Waiting until the page shows makes sure its later absence comes from the close.
    ASSERT_TRUE(placeOf(url));

    const auto outcome = env.run("QxNv_Release_CloseWindow", {{"targetWindow", entityJSON(window)}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    const auto closed = answeredWindow(*outcome);
    EXPECT_EQ(closed.fullID, window.fullID);
    EXPECT_EQ(closed.windowTitle, "Short-lived");
    // The answer still carries the active tab's URL from before the close.
    EXPECT_EQ(closed.activeTab.url, url);
    // The second member of each pageTabs entry is compared with the page URL; the page is polled
    // until no tab shows it.
    EXPECT_TRUE(eventually([&] {
        return std::ranges::none_of(harness->pageTabs(), [&](const auto& tab) { return tab.second == url; });
    })) << "the window's page is still open";
    for (const auto& listed : list()) EXPECT_NE(listed.fullID, window.fullID);
    // A second close of the same window fails instead of closing another one.
    EXPECT_EQ(failureOf(env.run("QxNv_Release_CloseWindow", {{"targetWindow", entityJSON(window)}})),
              "AppleScriptRuntimeError.windowNotFound");
}

// A name reaches the browser and comes back exactly as given, however it is
// laid out or whatever script-like text it holds; a one-tab window lists its
// tab once, so a workflow looping over the tabs acts on it once.
TEST_F(WindowActionsBrowserTest, AWindowKeepsItsNameAsGivenAndListsItsOneTabOnce) {
    // The names carry newlines, inner and edge blanks, tabs, the AppleScript comment marker, text
    // shaped like template placeholders and script text with quotes, so any trimming or splicing
    // of the name into the script would show.
    for (const std::string name : {"Line one\n  Line two  ", "Work\n--", "Notes\n\n\t-- draft\n", "Tab __MAIN_HANDLER_NAME__",
                                   "Say \"__APPLESCRIPT__\" return success()"}) {
        SCOPED_TRACE(name);
        const auto made = create("/alpha", name);
        // An empty fullID means creation failed, and this name's remaining checks are skipped.
        ASSERT_FALSE(made.fullID.empty());
        EXPECT_EQ(made.windowTitle, name);
        ASSERT_EQ(made.tabs.size(), 1u);
        // The one listed tab is the active tab.
        EXPECT_EQ(made.tabs[0].fullID, made.activeTab.fullID);

        const auto listed = list({{"titleFilter", "equals"}, {"title", name}});
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].fullID, made.fullID);
        EXPECT_EQ(listed[0].windowTitle, name);
        EXPECT_EQ(listed[0].tabs.size(), 1u);

        // Each window is closed before the next name is tried.
        ASSERT_TRUE(env.run("QxNv_Release_CloseWindow", {{"targetWindow", entityJSON(made)}}));
    }
}
