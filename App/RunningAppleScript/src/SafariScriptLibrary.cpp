#include "RunningAppleScript/ScriptTexts.h"

namespace navorel {

// Same handler names, parameters and results as the Chromium library, so that
// action lines are written once for both families.
constinit const std::string_view safariScriptLibrary = R"APPLESCRIPT(
-- Data structures

-- Safari keeps windows it has closed in its list for a while; they have no
-- current tab and are answered with null.
on makeBrowserWindowData(nativeWindow)
    set browserWindowData to {activeTab:"", activeTabID:"", activeTabIndex:0, isPrivate:false, isVisible:false, tabsList:{}, windowID:"", windowIndex:0, windowTitle:""}
    tell application id "__BROWSER_BUNDLE_ID__"
        tell nativeWindow
            if current tab is missing value then
                return null
            end if
            set _isPrivate to my __isPrivateWindow(nativeWindow)
            set activeTab of browserWindowData to my makeBrowserTabData(current tab, nativeWindow, _isPrivate)
            set activeTabID of browserWindowData to tabID of (activeTab of browserWindowData)
            set activeTabIndex of browserWindowData to index of current tab
            set isPrivate of browserWindowData to _isPrivate
            set isVisible of browserWindowData to visible
            set windowID of browserWindowData to id as text
            set windowIndex of browserWindowData to index
            set windowTitle of browserWindowData to name
            repeat with nativeTab in tabs
                set end of tabsList of browserWindowData to my makeBrowserTabData(nativeTab, nativeWindow, _isPrivate)
            end repeat
        end tell
    end tell
    return browserWindowData
end makeBrowserWindowData

-- Asking System Events for the private flag is slow, so callers that know it
-- pass it in; null or missing value means it is still to be found out.
on makeBrowserTabData(nativeTab, nativeParentWindow, isParentWindowPrivate)
    set browserTabData to {htmlContent:"", isLoading:false, isPrivate:false, pageSelectionHTML:"", pageSelectionText:"", tabID:"", tabTitle:"", tabURL:"", textContent:""}
    if isParentWindowPrivate is missing value or isParentWindowPrivate is null then
        set isParentWindowPrivate to my __isPrivateWindow(nativeParentWindow)
    end if
    tell application id "__BROWSER_BUNDLE_ID__"
        tell nativeTab
            set isLoading of browserTabData to false
            set isPrivate of browserTabData to isParentWindowPrivate
            set tabID of browserTabData to my __buildTabID(id of nativeParentWindow, index)
            set tabTitle of browserTabData to name
            set nativeURL to URL
            if nativeURL is missing value or nativeURL is null then
                set tabURL of browserTabData to ""
            else
                set tabURL of browserTabData to nativeURL
            end if
        end tell
    end tell
    return browserTabData
end makeBrowserTabData

-- Window and tab querying

on getFrontVars()
    tell application id "__BROWSER_BUNDLE_ID__"
        set FRONT_WINDOW to front window
        set FRONT_WINDOW_ID to id of FRONT_WINDOW
        set FRONT_TAB to current tab of FRONT_WINDOW
        set FRONT_TAB_ID to my __buildTabID(FRONT_WINDOW_ID, index of FRONT_TAB)
    end tell
    return {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID}
end getFrontVars

on getListOfWindows()
    set windowDataList to {}
    tell application id "__BROWSER_BUNDLE_ID__"
        repeat with nativeWindow in windows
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
            set isPrivateWindow to my __isPrivateWindow(nativeWindow)
            repeat with nativeTab in every tab of nativeWindow
                set end of tabDataList to my makeBrowserTabData(nativeTab, nativeWindow, isPrivateWindow)
            end repeat
        end repeat
    end tell
    return tabDataList
end getListOfTabs

-- A tab identifier names a window and a position in it: "812:2".
on findNativeTabAndWindowForTabID(tabID)
    set {windowID, tabIndex} to my __splitTabIdIntoWindowIdAndTabIndex(tabID)
    set nativeWindow to my findNativeWindowWithID(windowID)
    if nativeWindow is null then return null
    tell application id "__BROWSER_BUNDLE_ID__"
        try
            set nativeTab to tab index tabIndex of nativeWindow
            return {nativeTab, nativeWindow}
        on error
            return null
        end try
    end tell
end findNativeTabAndWindowForTabID

-- Window and tab manipulation

on createTabInWindow(nativeWindow, newURL)
    tell application id "__BROWSER_BUNDLE_ID__"
        set newTab to make tab in nativeWindow
        set current tab of nativeWindow to newTab
        if newURL is not missing value and newURL is not null then
            set URL of newTab to newURL
        end if
    end tell
    return newTab
end createTabInWindow

on focusTabAndWindow(nativeTab, nativeWindow)
    tell application id "__BROWSER_BUNDLE_ID__"
        set current tab of nativeWindow to nativeTab
        set index of nativeWindow to 1
        activate
    end tell
end focusTabAndWindow

-- Browser version

on getBrowserVersionString()
    tell application id "__BROWSER_BUNDLE_ID__"
        if (count of windows) is 0 then
            return ""
        end if
        tell current tab of front window
            return do javascript "navigator.userAgent.match(/Version\\/([\\d+\\.]+)/)?.[1] || ''"
        end tell
    end tell
end getBrowserVersionString

-- JavaScript

on executeJavascriptInTab(js, nativeTab)
    tell application id "__BROWSER_BUNDLE_ID__"
        tell nativeTab
            return do javascript js
        end tell
    end tell
end executeJavascriptInTab

-- Helpers

on __buildTabID(windowID, tabIndex)
    return (windowID as text) & ":" & tabIndex
end __buildTabID

on __splitTabIdIntoWindowIdAndTabIndex(tabID)
    return my splitString(tabID, ":")
end __splitTabIdIntoWindowIdAndTabIndex

-- Safari does not say whether a window is private. System Events names a
-- private window differently from Safari at the same position; full-screen
-- windows are missing from its list, and a position past its end counts as
-- not private.
on __isPrivateWindow(nativeWindow)
    tell application "System Events"
        tell process "Safari"
            set processWindowNames to (name of windows) as list
        end tell
    end tell
    tell application id "__BROWSER_BUNDLE_ID__"
        set nativeWindowIdx to index of nativeWindow
        set nativeWindowName to name of nativeWindow
    end tell
    try
        set processWindowName to item nativeWindowIdx of processWindowNames
        return nativeWindowName is not processWindowName
    on error
        return false
    end try
end __isPrivateWindow

-- A private window can only be opened through the File menu, whose titles
-- depend on the user's language.
property __localizedFileMenuNames : {"Ablage", "Archief", "Archivo", "Arkisto", "Arkiv", "Arquivo", "Arxiu", "Datoteka", "Dosya", "Fail", "Fájl", "Ficheiro", "Fichier", "File", "Fișier", "Plik", "Soubor", "Súbor", "Tệp", "文件", "檔案", "파일", "ملف", "Файл", "קובץ", "ไฟล์", "ファイル", "फ़ाइल", "Αρχείο"}

property __localizedNewPrivateWindowNames : {"Cửa sổ riêng tư mới", "Fereastră privată nouă", "Jendela Pribadi Baru", "Neues privates Fenster", "New Private Window", "Nieuw privévenster", "Nouvelle fenêtre privée", "Nova Janela com Navegação Privada", "Nova finestra privada", "Nova janela privada", "Nové anonymné okno", "Nové anonymní okno", "Novi privatni prozor", "Nowe okno prywatne", "Nueva ventana privada", "Nuova finestra privata", "Nyt privat vindue", "Nytt privat fönster", "Nytt privat vindu", "Tetingkap Peribadi Baharu", "Új privát ablak", "Uusi yksityinen ikkuna", "Yeni Özel Pencere", "नई गोपनीय विंडो", "새로운 개인정보 보호 윈도우", "Νέο ιδιωτικό παράθυρο", "חלון פרטי חדש", "Нове приватне вікно", "نافذة خاصة جديدة", "Новое частное окно", "新增私人視窗", "新增私密視窗", "新建无痕浏览窗口", "新規プライベートウインドウ", "หน้าต่างส่วนตัวใหม่"}

on __getLocalizedMenu(mainMenuNames)
    tell application "System Events"
        tell process "Safari"
            tell menu bar 1
                set menuBarItemNames to name of menu bar items
                repeat with menuBarItemIdx from 1 to count of menuBarItemNames
                    set menuName to item menuBarItemIdx of menuBarItemNames
                    if mainMenuNames contains menuName then
                        return first menu of (first menu bar item whose name is menuName)
                    end if
                end repeat
            end tell
        end tell
    end tell
    return null
end __getLocalizedMenu

-- Separators are menu items too, so the position counts every item.
on __createPrivateWindow()
    tell application "System Events"
        tell process "Safari"
            set fileMenu to my __getLocalizedMenu(my __localizedFileMenuNames)
            set menuItems to name of menu items of fileMenu
            set idx to 1
            repeat with menuItem in menuItems
                if my __localizedNewPrivateWindowNames contains (menuItem as string) then
                    click menu item idx of fileMenu
                    return true
                end if
                set idx to idx + 1
            end repeat
        end tell
    end tell
    return false
end __createPrivateWindow
)APPLESCRIPT";

}  // namespace navorel
