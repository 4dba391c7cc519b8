// The AppleScript each tab action sends, for the front tab and for a given
// tab or window, written out in full.
#include "TabActions/QxNv_Release_CloseTab.h"
#include "TabActions/QxNv_Release_CreateTab.h"
#include "TabActions/QxNv_Release_FocusTab.h"
#include "TabActions/QxNv_Release_GetDetailsOfTab.h"
#include "TabActions/QxNv_Release_OpenInTab.h"
#include "support/ActionEnvironment.h"
#include "support/ScriptLines.h"

#include <gtest/gtest.h>

#include <functional>

using namespace navorel;
using namespace navorel::testing;

namespace {

// Fixtures for the Chrome cases: tab id "1A2B" and window id "7", which appear verbatim in the
// expected lines.
const BrowserTabEntity chromeTab = tabEntity(chrome, "1A2B");
const BrowserWindowEntity chromeWindow = windowEntity(chrome, "7");

// Each helper sets up one action as a run would and joins its applescriptLines(), so each case
// compares one string.
std::string closeTab(TabSelectionOption selection, std::optional<BrowserTabEntity> tab = std::nullopt) {
    QxNv_Release_CloseTab action;
    action.tabSelection.set(selection);
    action.targetTab.set(std::move(tab));
    return joined(action.applescriptLines());
}

std::string focusTab(const BrowserTabEntity& tab) {
    QxNv_Release_FocusTab action;
    action.targetTab.set(tab);
    return joined(action.applescriptLines());
}

std::string detailsOfTab(TabSelectionOption selection, std::optional<BrowserTabEntity> tab = std::nullopt) {
    QxNv_Release_GetDetailsOfTab action;
    action.tabSelection.set(selection);
    action.targetTab.set(std::move(tab));
    return joined(action.applescriptLines());
}

std::string createTab(CreateTab_WindowTypeOption type, std::optional<BrowserWindowEntity> window = std::nullopt) {
    QxNv_Release_CreateTab action;
    action.windowType.set(type);
    action.targetWindow.set(std::move(window));
    return joined(action.applescriptLines());
}

std::string openInTab(OpenInTab_TabSelectionOption selection, std::optional<BrowserTabEntity> tab = std::nullopt,
                      std::optional<BrowserWindowEntity> window = std::nullopt) {
    QxNv_Release_OpenInTab action;
    action.targetSelection.set(selection);
    action.targetTab.set(std::move(tab));
    action.targetWindow.set(std::move(window));
    // The URL is fixed here but never appears in the lines, which refer only to a newURL variable.
    action.newURL.set(std::string("https://example.com/"));
    return joined(action.applescriptLines());
}

} // namespace

// The frontTab and frontWindow cases start with the guard and front blocks. The given-window cases
// and the new-window case start without the guard, and a new window needs no front one at all.
TEST(TabActionScripts, EachActionsLinesForTheFrontAndAGivenTab) {
    struct Case {
        const char* label;
        std::function<std::string()> lines;
        std::string expected;
    };
    // Close Tab builds its tab data while the native tab still exists, before the close, and then
    // sets its tabID to "0". A failed tab lookup returns failure(5) and a failed window lookup
    // returns failure(7). Open URL sets tabTitle to newURL. Get Details for a given tab uses a
    // single lookup call that returns either the data or null. The helper gives Focus Tab only a
    // target tab.
    const std::vector<Case> cases{
        {"Close Tab, front tab", [] { return closeTab(TabSelectionOption::frontTab, safariTab); },
         guard + "\n" + front + "\n" + R"(set tabData to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)
set tabID of tabData to "0"
close FRONT_TAB

return success(tabData))"},
        {"Close Tab, specific Safari tab", [] { return closeTab(TabSelectionOption::specificTab, safariTab); },
         guard + "\n" + R"(set tabID to "12:3"
set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
if nativeObjects is missing value or nativeObjects is null then
  return failure(5)
end if

set {nativeTab, nativeWindow} to nativeObjects

set tabData to my makeBrowserTabData(nativeTab, nativeWindow, null)
set tabID of tabData to "0"
close nativeTab

return success(tabData))"},
        {"Focus Tab", [] { return focusTab(chromeTab); },
         guard + "\n" + R"(set tabID to "1A2B"
set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
if nativeObjects is missing value or nativeObjects is null then
  return failure(5)
end if

set {nativeTab, nativeWindow} to nativeObjects
my focusTabAndWindow(nativeTab, nativeWindow)

return success(my makeBrowserTabData(nativeTab, nativeWindow, null)))"},
        {"Get Details, front tab", [] { return detailsOfTab(TabSelectionOption::frontTab); },
         guard + "\n" + front + "\nreturn success(my makeDetailedBrowserTabDataForID(FRONT_TAB_ID))"},
        {"Get Details, specific tab", [] { return detailsOfTab(TabSelectionOption::specificTab, safariTab); },
         guard + "\n" + R"(set tabData to my makeDetailedBrowserTabDataForID("12:3")
if tabData is missing value or tabData is null then
  return failure(5)
end if

return success(tabData))"},
        {"Create Tab, front window", [] { return createTab(CreateTab_WindowTypeOption::frontWindow, chromeWindow); },
         guard + "\n" + front + "\n" + R"(set newTab to my createTabInWindow(FRONT_WINDOW, null)
return success(my makeBrowserTabData(newTab, FRONT_WINDOW, null)))"},
        {"Create Tab, new window", [] { return createTab(CreateTab_WindowTypeOption::newWindow); },
         R"(set newWindow to make document
set newTab to first item in tabs of newWindow
return success(my makeBrowserTabData(newTab, newWindow, null)))"},
        {"Create Tab, specific window", [] { return createTab(CreateTab_WindowTypeOption::specificWindow, chromeWindow); },
         R"(-- Check for specific browser window
set nativeWindow to my findNativeWindowWithID("7")
if nativeWindow is missing value or nativeWindow is null then
  return failure(7)
end if

set REQUESTED_WINDOW to nativeWindow
set newTab to my createTabInWindow(REQUESTED_WINDOW, null)
return success(my makeBrowserTabData(newTab, REQUESTED_WINDOW, null)))"},
        {"Open URL, front tab", [] { return openInTab(OpenInTab_TabSelectionOption::frontTab, chromeTab); },
         guard + "\n" + front + "\n" + R"(set URL of FRONT_TAB to newURL

set returnValue to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)
set tabTitle of returnValue to newURL
return success(returnValue))"},
        {"Open URL, new tab in front window", [] { return openInTab(OpenInTab_TabSelectionOption::newTabInFrontWindow); },
         guard + "\n" + front + "\n" + R"(set newTab to my createTabInWindow(FRONT_WINDOW, newURL)

set returnValue to my makeBrowserTabData(newTab, FRONT_WINDOW, null)
set tabTitle of returnValue to newURL
return success(returnValue))"},
        {"Open URL, new tab in window",
         [] { return openInTab(OpenInTab_TabSelectionOption::newTabInWindow, std::nullopt, chromeWindow); },
         R"(-- Check for specific browser window
set nativeWindow to my findNativeWindowWithID("7")
if nativeWindow is missing value or nativeWindow is null then
  return failure(7)
end if

set REQUESTED_WINDOW to nativeWindow
set newTab to my createTabInWindow(REQUESTED_WINDOW, newURL)
set returnValue to my makeBrowserTabData(newTab, REQUESTED_WINDOW, null)
set tabTitle of returnValue to newURL

return success(returnValue))"},
        {"Open URL, specific tab", [] { return openInTab(OpenInTab_TabSelectionOption::specificTab, safariTab); },
         guard + "\n" + R"(set tabID to "12:3"
set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
if nativeObjects is missing value or nativeObjects is null then
  return failure(5)
end if

set {nativeTab, nativeWindow} to nativeObjects
set URL of nativeTab to newURL
set returnValue to my makeBrowserTabData(nativeTab, nativeWindow, null)
set tabTitle of returnValue to newURL

return success(returnValue))"},
    };
    // Each lines() call builds a fresh action, and SCOPED_TRACE names the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.lines(), c.expected);
    }
}

// The identifier mixes quotes, a backslash and AppleScript code. It must stay inside one string
// literal in every action that writes it into the script.
TEST(TabActionScripts, IdentifiersStayOneStringLiteralWhateverTheyHold) {
    const auto hostile = tabEntity(chrome, R"(1" & (do shell script "touch /tmp/x") & "\)");
    const std::string literal = R"("1\" & (do shell script \"touch /tmp/x\") & \"\\")";

    EXPECT_NE(closeTab(TabSelectionOption::specificTab, hostile).find("set tabID to " + literal + "\n"), std::string::npos);
    EXPECT_NE(focusTab(hostile).find("set tabID to " + literal + "\n"), std::string::npos);
    // Get Details passes the literal straight to the lookup, so the literal is followed by a
    // closing parenthesis rather than a line break.
    EXPECT_NE(detailsOfTab(TabSelectionOption::specificTab, hostile)
                  .find("my makeDetailedBrowserTabDataForID(" + literal + ")\n"),
              std::string::npos);
    EXPECT_NE(openInTab(OpenInTab_TabSelectionOption::specificTab, hostile).find("set tabID to " + literal + "\n"),
              std::string::npos);
    // Window identifiers are escaped the same way: 7" becomes "7\"".
    EXPECT_NE(createTab(CreateTab_WindowTypeOption::specificWindow, windowEntity(chrome, R"(7")"))
                  .find(R"(my findNativeWindowWithID("7\""))"),
              std::string::npos);
}
