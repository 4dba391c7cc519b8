#include "RunningAppleScript/ScriptTexts.h"

namespace navorel {

// Same handler names, parameters and results as the Safari library, so that
// action lines are written once for both families. Identifiers are the
// browser's own and do not depend on positions.
constinit const std::string_view chromiumScriptLibrary = R"APPLESCRIPT(
-- Data structures

on makeBrowserWindowData(nativeWindow)
    set browserWindowData to {activeTab:"", activeTabID:"", activeTabIndex:0, isPrivate:false, isVisible:false, tabsList:{}, windowID:"", windowIndex:0, windowTitle:""}
    tell application id "__BROWSER_BUNDLE_ID__"
        tell nativeWindow
            set _isPrivate to (mode is "incognito")
            set activeTab of browserWindowData to my makeBrowserTabData(active tab, nativeWindow, _isPrivate)
            set activeTabID of browserWindowData to id of active tab as text
            set activeTabIndex of browserWindowData to active tab index
            set isPrivate of browserWindowData to _isPrivate
            set isVisible of browserWindowData to visible
            set windowID of browserWindowData to id as text
            set windowIndex of browserWindowData to index
            set windowTitle of browserWindowData to title
            repeat with nativeTab in tabs
                set end of tabsList of browserWindowData to my makeBrowserTabData(nativeTab, nativeWindow, _isPrivate)
            end repeat
        end tell
    end tell
    return browserWindowData
end makeBrowserWindowData

on makeBrowserTabData(nativeTab, nativeParentWindow, isParentWindowPrivate)
    set browserTabData to {htmlContent:"", isLoading:false, isPrivate:false, pageSelectionHTML:"", pageSelectionText:"", tabID:"", tabTitle:"", tabURL:"", textContent:""}
    tell application id "__BROWSER_BUNDLE_ID__"
        if isParentWindowPrivate is missing value or isParentWindowPrivate is null then
            set isParentWindowPrivate to (mode of nativeParentWindow is "incognito")
        end if
        tell nativeTab
            set isLoading of browserTabData to loading
            set isPrivate of browserTabData to isParentWindowPrivate
            set tabID of browserTabData to id as text
            set tabTitle of browserTabData to name
            set tabURL of browserTabData to URL
        end tell
    end tell
    return browserTabData
end makeBrowserTabData

-- Window and tab querying

on getFrontVars()
    tell application id "__BROWSER_BUNDLE_ID__"
        set FRONT_WINDOW to my __getFrontWindow()
        set FRONT_WINDOW_ID to id of FRONT_WINDOW
        set FRONT_TAB to active tab of FRONT_WINDOW
        set FRONT_TAB_ID to id of FRONT_TAB
    end tell
    return {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID}
end getFrontVars

-- Windows are listed front to back and include developer-tools windows,
-- which have no tabs; the first one with an active tab is the frontmost
-- browsing window.
on __getFrontWindow()
    tell application id "__BROWSER_BUNDLE_ID__"
        return first window whose active tab index > 0
    end tell
end __getFrontWindow

on getListOfWindows()
    set windowDataList to {}
    tell application id "__BROWSER_BUNDLE_ID__"
        repeat with nativeWindow in (windows whose active tab index > 0)
            set browserWindowData to my makeBrowserWindowData(nativeWindow)
            if browserWindowData is not missing value and browserWindowData is not null then
                set end of windowDataList to browserWindowData
            end if
        end repeat
    end tell
    return windowDataList
end getListOfWindows

on getListOfTabs()
    set tabDataList to {}
    tell application id "__BROWSER_BUNDLE_ID__"
        repeat with nativeWindow in windows
            set isPrivateWindow to (mode of nativeWindow is "incognito")
            repeat with nativeTab in every tab of nativeWindow
                set end of tabDataList to my makeBrowserTabData(nativeTab, nativeWindow, isPrivateWindow)
            end repeat
        end repeat
    end tell
    return tabDataList
end getListOfTabs

on findNativeTabAndWindowForTabID(tabID)
    tell application id "__BROWSER_BUNDLE_ID__"
        repeat with nativeWindow in windows
            repeat with nativeTab in every tab in nativeWindow
                if id of nativeTab is tabID then
                    return {nativeTab, nativeWindow}
                end if
            end repeat
        end repeat
    end tell
    return null
end findNativeTabAndWindowForTabID

-- Window and tab manipulation

-- Which tab becomes active is left to the browser.
on createTabInWindow(nativeWindow, newURL)
    tell application id "__BROWSER_BUNDLE_ID__"
        set newTab to make tab in nativeWindow
        if newURL is not missing value and newURL is not null then
            set URL of newTab to newURL
        end if
    end tell
    return newTab
end createTabInWindow

-- A tab that has left the window changes nothing, and the browser is not
-- brought forward for it.
on focusTabAndWindow(nativeTab, nativeWindow)
    tell application id "__BROWSER_BUNDLE_ID__"
        set idx to 1
        repeat with childTab in tabs of nativeWindow
            if id of childTab is id of nativeTab then
                set active tab index of nativeWindow to idx
                set index of nativeWindow to 1
                activate
                return
            end if
            set idx to idx + 1
        end repeat
    end tell
end focusTabAndWindow

-- Browser version

-- The engine's major version, the same for every browser of the family.
-- The front tab may close while it is asked (another action closed its
-- window): the version is then unknown, as with no window, and the action's
-- own answer stands.
on getBrowserVersionString()
    tell application id "__BROWSER_BUNDLE_ID__"
        if (count of windows) is 0 then
            return ""
        end if
        try
            tell active tab of my __getFrontWindow()
                return execute javascript "navigator.userAgentData?.brands.find(b => b.brand === 'Chromium')?.version || navigator.userAgent.match(/Chrome\\/(\\d+)/)?.[1] || ''"
            end tell
        on error errorText number errorNumber
            if errorNumber is not -1728 then error errorText number errorNumber
            return ""
        end try
    end tell
end getBrowserVersionString

-- JavaScript

on executeJavascriptInTab(js, nativeTab)
    tell application id "__BROWSER_BUNDLE_ID__"
        tell nativeTab
            return execute javascript js
        end tell
    end tell
end executeJavascriptInTab
)APPLESCRIPT";

}  // namespace navorel
