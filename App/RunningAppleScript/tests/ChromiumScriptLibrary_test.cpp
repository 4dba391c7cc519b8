/*
 * Checks the Chromium AppleScript library as text, without running a browser. The handler heads
 * are read in order with their parameters, and each head must have a matching body. The shared
 * handlers must match the Safari library's, and every body must go through the bundle placeholder.
 * Record-building lines and front-window lines are checked one by one. The version expression is
 * taken out of its AppleScript string and run in a JavaScript context against made-up navigator
 * objects.
 */
#include "RunningAppleScript/ScriptTexts.h"

#include "support/JavaScriptContext.h"
#include "support/ScriptTextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace navorel;
using namespace navorel::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// Drops helper handlers, whose heads begin "on __" (for example "on __getFrontWindow()"), so the
// comparison with Safari covers only the handlers that action lines call.
std::vector<std::string> sharedHeads(std::string_view library) {
    std::vector<std::string> shared;
    for (auto& head : handlerHeads(library)) {
        if (!head.starts_with("on __")) shared.push_back(head);
    }
    return shared;
}

}  // namespace

TEST(ChromiumScriptLibrary, HandlersComeInTheirOrderWithTheirParameters) {
    EXPECT_THAT(handlerHeads(chromiumScriptLibrary),
                ElementsAre("on makeBrowserWindowData(nativeWindow)",
                            "on makeBrowserTabData(nativeTab, nativeParentWindow, isParentWindowPrivate)",
                            "on getFrontVars()", "on __getFrontWindow()", "on getListOfWindows()", "on getListOfTabs()",
                            "on findNativeTabAndWindowForTabID(tabID)", "on createTabInWindow(nativeWindow, newURL)",
                            "on focusTabAndWindow(nativeTab, nativeWindow)", "on getBrowserVersionString()",
                            "on executeJavascriptInTab(js, nativeTab)"));
    for (const auto& head : handlerHeads(chromiumScriptLibrary)) {
        // Cuts the name out of the head: "on getFrontVars()" gives getFrontVars, from index 3 up
        // to the parenthesis.
        const auto name = head.substr(3, head.find('(') - 3);
        EXPECT_FALSE(handlerBody(chromiumScriptLibrary, name).empty()) << "no \"end " << name << "\" for " << head;
    }
}

TEST(ChromiumScriptLibrary, OffersTheSameHandlersAsTheSafariLibrarySoActionLinesWorkWithEither) {
    EXPECT_EQ(sharedHeads(chromiumScriptLibrary), sharedHeads(safariScriptLibrary));
}

TEST(ChromiumScriptLibrary, EveryHandlerTellsTheBrowserThroughItsPlaceholderAndNothingElse) {
    // Exactly one placeholder kind may appear anywhere in the library.
    EXPECT_THAT(placeholdersIn(chromiumScriptLibrary), ElementsAre("__BROWSER_BUNDLE_ID__"));
    for (const auto& head : handlerHeads(chromiumScriptLibrary)) {
        const auto name = head.substr(3, head.find('(') - 3);
        EXPECT_THAT(handlerBody(chromiumScriptLibrary, name), Contains("tell application id \"__BROWSER_BUNDLE_ID__\""))
            << name;
    }
    // The library must not go through System Events at all.
    EXPECT_EQ(std::string_view(chromiumScriptLibrary).find("System Events"), std::string_view::npos);
}

// Replies are left to the action scripts that call these handlers, as the binding tests compose
// them with success(...).
TEST(ChromiumScriptLibrary, LibrariesNeverReplyThemselves) {
    for (const auto library : {chromiumScriptLibrary, safariScriptLibrary}) {
        for (const auto& line : codeLines(library)) {
            EXPECT_EQ(line.find("success("), std::string::npos) << line;
            EXPECT_EQ(line.find("failure("), std::string::npos) << line;
        }
    }
}

TEST(ChromiumScriptLibrary, RecordsStartFromTheSameKeysAsSafarisAndTakeTheBrowsersOwnIdentifiers) {
    const auto tab = handlerBody(chromiumScriptLibrary, "makeBrowserTabData");
    // The first body line, which starts the record, must match Safari's, so both browsers build
    // records from the same keys.
    EXPECT_EQ(tab.front(), handlerBody(safariScriptLibrary, "makeBrowserTabData").front());
    EXPECT_THAT(tab, IsSupersetOf({"set isLoading of browserTabData to loading",
                                   "set tabID of browserTabData to id as text",
                                   "set tabURL of browserTabData to URL"}));
    const auto window = handlerBody(chromiumScriptLibrary, "makeBrowserWindowData");
    EXPECT_EQ(window.front(), handlerBody(safariScriptLibrary, "makeBrowserWindowData").front());
    EXPECT_THAT(window, IsSupersetOf({"set _isPrivate to (mode is \"incognito\")",
                                      "set activeTabID of browserWindowData to id of active tab as text",
                                      "set activeTabIndex of browserWindowData to active tab index",
                                      "set windowID of browserWindowData to id as text",
                                      "set windowTitle of browserWindowData to title"}));
}

TEST(ChromiumScriptLibrary, FrontWindowIsTheFirstWithTabsSoDeveloperToolsWindowsAreSkipped) {
    EXPECT_THAT(handlerBody(chromiumScriptLibrary, "__getFrontWindow"),
                Contains("return first window whose active tab index > 0"));
    EXPECT_THAT(handlerBody(chromiumScriptLibrary, "getFrontVars"),
                IsSupersetOf({"set FRONT_WINDOW to my __getFrontWindow()", "set FRONT_WINDOW_ID to id of FRONT_WINDOW",
                              "set FRONT_TAB to active tab of FRONT_WINDOW", "set FRONT_TAB_ID to id of FRONT_TAB",
                              "return {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID}"}));
    EXPECT_THAT(handlerBody(chromiumScriptLibrary, "getListOfWindows"),
                Contains("repeat with nativeWindow in (windows whose active tab index > 0)"));
}

TEST(ChromiumScriptLibrary, FindsTabsByIdentifierAndFocusesOnlyATabStillInItsWindow) {
    EXPECT_THAT(handlerBody(chromiumScriptLibrary, "findNativeTabAndWindowForTabID"),
                IsSupersetOf({"if id of nativeTab is tabID then", "return {nativeTab, nativeWindow}", "return null"}));
    const auto focus = handlerBody(chromiumScriptLibrary, "focusTabAndWindow");
    EXPECT_THAT(focus, IsSupersetOf({"if id of childTab is id of nativeTab then",
                                     "set active tab index of nativeWindow to idx", "set index of nativeWindow to 1",
                                     "activate"}));
}

TEST(ChromiumScriptLibrary, VersionIsTheEnginesMajorVersion) {
    const auto body = handlerBody(chromiumScriptLibrary, "getBrowserVersionString");
    EXPECT_THAT(body, Contains("if (count of windows) is 0 then"));
    EXPECT_THAT(body, Contains("tell active tab of my __getFrontWindow()"));
    const std::string line =
        R"(return execute javascript "navigator.userAgentData?.brands.find(b => b.brand === 'Chromium')?.version || navigator.userAgent.match(/Chrome\\/(\\d+)/)?.[1] || ''")";
    ASSERT_THAT(body, Contains(line));

    // The script text escapes its backslashes; the page gets single ones.
    const auto expression = appleScriptStringAfter(line, "execute javascript");
    EXPECT_EQ(expression,
              R"(navigator.userAgentData?.brands.find(b => b.brand === 'Chromium')?.version || navigator.userAgent.match(/Chrome\/(\d+)/)?.[1] || '')");
    struct Case {
        std::string navigator;
        std::string version;
    };
    const std::string desktopAgent =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.6367.91 Safari/537.36";
    // Cases: the Chromium brand is found in the brands list; a user agent alone gives the Chrome
    // major version; an empty brands list falls back to the user agent; a Firefox agent gives the
    // empty string.
    for (const auto& [navigator, version] : std::vector<Case>{
             {"{userAgentData: {brands: [{brand: 'Not-A.Brand', version: '99'}, {brand: 'Chromium', version: '124'}]}, "
              "userAgent: ''}",
              "124"},
             {"{userAgent: '" + desktopAgent + "'}", "124"},
             {"{userAgentData: {brands: []}, userAgent: '" + desktopAgent + "'}", "124"},
             {"{userAgent: 'Mozilla/5.0 (X11; Linux x86_64; rv:125.0) Gecko/20100101 Firefox/125.0'}", ""}}) {
        // A fresh context per case, so each navigator is defined as a global of its own before the
        // expression runs.
        JavaScriptContext context;
        const auto answer = context.evaluate("var navigator = " + navigator + ";\n" + expression);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ(*answer, version) << navigator;
    }
}

TEST(ChromiumScriptLibrary, JavascriptRunsThroughExecuteJavascriptInTheTab) {
    EXPECT_THAT(handlerBody(chromiumScriptLibrary, "executeJavascriptInTab"),
                ElementsAre("tell application id \"__BROWSER_BUNDLE_ID__\"", "tell nativeTab",
                            "return execute javascript js", "end tell", "end tell"));
}
