// Each window action run whole: its script composed with the shipped template
// and family library and run by the AppleScript interpreter against browsers
// held in memory, Google Chrome for the Chromium family and Safari.
#include "support/InMemoryBrowsersTest.h"
#include "support/WindowActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

class WindowActionsEndToEnd : public InMemoryBrowsersTest<WindowActionEnvironment> {
protected:
    // The capture lists hold the local safariModel handle rather than the fixture, and each
    // callback reaches the Safari model through it whenever System Events runs it.
    WindowActionsEndToEnd() {
        auto safariModel = safariBrowser;
        // Chrome is in front; Safari's File menu can open a private window.
        systemEvents->setProcesses({{"Google Chrome", "com.google.chrome", true, true, {}, {}},
                                    {"Safari", "com.apple.Safari", false, true, {},
                                     {{"Safari", {"About Safari"}}, {"File", {"New Window", "New Private Window"}}}}});
        // Safari's window names are read from the model at each query, so windows that Safari
        // opens later in a test are seen too.
        systemEvents->setWindowNames("Safari", [safariModel] { return safariModel->processWindowNames(); });
        // A click on "New Private Window" is turned into a private window of the Safari model; the
        // Safari test below relies on this path for its private window.
        systemEvents->onMenuItem("Safari", "New Private Window", [safariModel] { safariModel->openPrivateWindow(); });
    }

    // Chrome: a front window with a news tab and a private, hidden one behind it.
    void openChromeWindows() {
        // Windows are added front to back, so window 1 is frontmost and window 2 sits behind it;
        // the listing tests expect "1 News" before "2 private Shop".
        chromeBrowser->addWindow({.id = 1, .tabs = {{.id = "n1", .title = "News", .url = "https://news.example/"}}});
        // Window 2 is incognito and not visible, so it is the only match of the hidden filter and
        // is dropped by the standard privacy filter.
        chromeBrowser->addWindow({.id = 2,
                                  .incognito = true,
                                  .visible = false,
                                  .tabs = {{.id = "s1", .title = "Shop", .url = "https://shop.example/"}}});
    }

    // On failure the test is marked failed with the failure text and an empty entity is returned,
    // so the checks that follow fail instead of the test stopping here.
    BrowserWindowEntity ok(const std::expected<IntentResult, ActionFailure>& outcome) {
        EXPECT_TRUE(outcome) << failureOf(outcome);
        return outcome ? answeredWindow(*outcome) : BrowserWindowEntity{};
    }

    // Any targetContext in the given parameters is overwritten. Each answered window becomes "id
    // title" or "id private title" in answer order, for example "2 private Shop".
    std::vector<std::string> listed(const TargetContext& target, json parameters = json::object()) {
        parameters["targetContext"] = entityJSON(target);
        const auto outcome = env.run("QxNv_Release_GetListOfWindows", parameters);
        EXPECT_TRUE(outcome) << failureOf(outcome);
        std::vector<std::string> out;
        if (outcome) {
            for (const auto& window : answeredWindows(*outcome))
                out.push_back(window.id() + (window.isPrivate ? " private " : " ") + window.windowTitle);
        }
        return out;
    }
};

} // namespace

TEST_F(WindowActionsEndToEnd, CreateANamedPrivateChromeWindowWithAURL) {
    openChromeWindows();

    // The name holds quotes and a backslash, and it must reach the browser unchanged.
    const auto window = ok(env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(chrome)},
                                                                 {"windowType", "privateWindow"},
                                                                 {"name", R"(Say "hi" \o/)"},
                                                                 {"newURL", "https://example.com/start"}}));

    // The new window is expected at index 0, in front of the two windows opened before it.
    const auto front = chromeBrowser->windows().at(0);
    EXPECT_EQ(window.fullID, "com.google.chrome:" + std::to_string(front.id));
    EXPECT_TRUE(window.isPrivate);
    EXPECT_TRUE(front.incognito);
    EXPECT_EQ(front.givenName, R"(Say "hi" \o/)");
    ASSERT_EQ(front.tabs.size(), 1u);
    EXPECT_EQ(front.tabs[0].url, "https://example.com/start");
    EXPECT_EQ(window.activeTab.url, "https://example.com/start");
    // Chromium-family windows keep the name themselves as givenName, so nothing goes into the
    // stored names.
    EXPECT_TRUE(env.storedNames().empty());
}

TEST_F(WindowActionsEndToEnd, ANamedSafariWindowIsListedUnderItsNameUntilItIsGone) {
    const auto standard = ok(env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(safari)},
                                                                   {"name", "Research"},
                                                                   {"newURL", "https://docs.example/"}}));
    // This private Safari window is made through the File menu click set up in the constructor.
    const auto privateWindow = ok(env.run("QxNv_Release_CreateWindow", {{"targetContext", entityJSON(safari)},
                                                                        {"windowType", "privateWindow"},
                                                                        {"name", "Secret"}}));
    EXPECT_FALSE(standard.isPrivate);
    EXPECT_TRUE(privateWindow.isPrivate);
    // Only the private window clicks a menu item; the standard window is made without the File
    // menu.
    EXPECT_EQ(systemEvents->clickedItems(), std::vector<std::string>{"New Private Window"});
    // Stored names are keyed by the window's fullID.
    EXPECT_EQ(env.storedNames(), (std::map<std::string, std::string>{{standard.fullID, "Research"},
                                                                     {privateWindow.fullID, "Secret"}}));

    // The listing shows each stored name in place of the window title, with the private window,
    // made last, in front.
    EXPECT_THAT(listed(safari), ElementsAre(privateWindow.id() + " private Secret", standard.id() + " Research"));
    // The title filter matches the stored name, not the page title.
    EXPECT_THAT(listed(safari, {{"titleFilter", "equals"}, {"title", "Research"}}), ElementsAre(standard.id() + " Research"));

    ok(env.run("QxNv_Release_CloseWindow", {{"targetWindow", entityJSON(privateWindow)}}));
    EXPECT_THAT(listed(safari), ElementsAre(standard.id() + " Research"));
    // The closed window's name no longer appears in the store once it has closed and been listed.
    EXPECT_EQ(env.storedNames(), (std::map<std::string, std::string>{{standard.fullID, "Research"}}));
}

TEST_F(WindowActionsEndToEnd, FocusBringsABackWindowToTheFrontAndActivatesTheBrowser) {
    openChromeWindows();

    // Window 2 is the hidden, private back window from openChromeWindows.
    const auto focused = ok(env.run("QxNv_Release_FocusWindow", {{"targetWindow", entityJSON(windowEntity(chrome, "2"))}}));

    EXPECT_EQ(focused.fullID, "com.google.chrome:2");
    EXPECT_TRUE(focused.isPrivate);
    EXPECT_EQ(chromeBrowser->windows().at(0).id, 2);
    // Focusing activates the browser exactly once.
    EXPECT_EQ(chromeBrowser->activationCount(), 1);
    // The frontmost window is now the focused one.
    EXPECT_EQ(ok(env.run("QxNv_Release_GetFrontmostWindow", {{"targetContext", entityJSON(chrome)}})).fullID,
              "com.google.chrome:2");
}

TEST_F(WindowActionsEndToEnd, CloseAnswersTheWindowAsItWasAndAWindowThatIsGoneIsNotFound) {
    openChromeWindows();
    // The same parameters are reused for a second close and for a focus after the window is gone.
    const auto given = json{{"targetWindow", entityJSON(windowEntity(chrome, "1"))}};

    // The answer describes the window as it was before closing: its title and its active tab's
    // URL.
    const auto closed = ok(env.run("QxNv_Release_CloseWindow", given));

    EXPECT_EQ(closed.fullID, "com.google.chrome:1");
    EXPECT_EQ(closed.windowTitle, "News");
    EXPECT_EQ(closed.activeTab.url, "https://news.example/");
    ASSERT_EQ(chromeBrowser->windows().size(), 1u);
    EXPECT_EQ(chromeBrowser->windows().at(0).id, 2);
    EXPECT_EQ(failureOf(env.run("QxNv_Release_CloseWindow", given)), "AppleScriptRuntimeError.windowNotFound");
    EXPECT_EQ(failureOf(env.run("QxNv_Release_FocusWindow", given)), "AppleScriptRuntimeError.windowNotFound");
    // Neither the failed close nor the failed focus activates the browser.
    EXPECT_EQ(chromeBrowser->activationCount(), 0);
}

TEST_F(WindowActionsEndToEnd, TheFrontmostBrowsersWindowsAndTheirFilters) {
    openChromeWindows();

    // With no targetContext the action uses the frontmost process, which the constructor sets to
    // Google Chrome.
    EXPECT_EQ(ok(env.run("QxNv_Release_GetFrontmostWindow", json::object())).fullID, "com.google.chrome:1");
    EXPECT_THAT(listed(chrome), ElementsAre("1 News", "2 private Shop"));
    EXPECT_THAT(listed(chrome, {{"visibilityFilter", "hidden"}}), ElementsAre("2 private Shop"));
    EXPECT_THAT(listed(chrome, {{"privacyFilter", "standard"}}), ElementsAre("1 News"));
    // "last" picks the back window, 2.
    EXPECT_THAT(listed(chrome, {{"listElements", "last"}}), ElementsAre("2 private Shop"));
}

TEST_F(WindowActionsEndToEnd, ABrowserWithoutWindows) {
    // No test helper has opened any Chrome window here.
    EXPECT_EQ(failureOf(env.run("QxNv_Release_GetFrontmostWindow", {{"targetContext", entityJSON(chrome)}})),
              "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_TRUE(listed(chrome).empty());
}
