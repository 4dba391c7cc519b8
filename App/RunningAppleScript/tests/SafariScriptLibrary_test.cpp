/*
 * Checks the Safari AppleScript library by reading its text. It checks the handler heads in order,
 * that each has an end, the single placeholder, the localised menu title lists, and key lines for
 * tab identifiers, records, private-window detection, version reading and running JavaScript.
 * handlerHeads and handlerBody split the script into handlers and their lines. The version test
 * also runs the user-agent expression in a standalone JavaScript context.
 */
#include "RunningAppleScript/ScriptTexts.h"

#include "support/JavaScriptContext.h"
#include "support/ScriptTextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace navorel;
using namespace navorel::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The texts of an AppleScript list literal assigned to a property.
std::vector<std::string> propertyTexts(std::string_view text, const std::string& property) {
    // Only the first line that declares the property's list is used, so the whole list must sit on
    // that line. With no such line the answer is empty.
    for (const auto& line : codeLines(text)) {
        if (!line.starts_with("property " + property + " : {")) continue;
        std::vector<std::string> items;
        std::size_t at = line.find('{');
        // Starting after the brace, each pass takes the text between a quote and the next quote,
        // then resumes past the closing one, so the commas between items are skipped. For example,
        // {"Ablage", "Archief"} gives Ablage then Archief.
        while ((at = line.find('"', at)) != std::string::npos) {
            const auto end = line.find('"', at + 1);
            items.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        return items;
    }
    return {};
}

}  // namespace

// The heads must appear exactly in this order, each with these parameter names.
TEST(SafariScriptLibrary, HandlersComeInTheirOrderWithTheirParameters) {
    EXPECT_THAT(handlerHeads(safariScriptLibrary),
                ElementsAre("on makeBrowserWindowData(nativeWindow)",
                            "on makeBrowserTabData(nativeTab, nativeParentWindow, isParentWindowPrivate)",
                            "on getFrontVars()", "on getListOfWindows()", "on getListOfTabs()",
                            "on findNativeTabAndWindowForTabID(tabID)", "on createTabInWindow(nativeWindow, newURL)",
                            "on focusTabAndWindow(nativeTab, nativeWindow)", "on getBrowserVersionString()",
                            "on executeJavascriptInTab(js, nativeTab)", "on __buildTabID(windowID, tabIndex)",
                            "on __splitTabIdIntoWindowIdAndTabIndex(tabID)", "on __isPrivateWindow(nativeWindow)",
                            "on __getLocalizedMenu(mainMenuNames)", "on __createPrivateWindow()"));
    for (const auto& head : handlerHeads(safariScriptLibrary)) {
        // substr(3) drops the leading "on " and stops before "("; an empty body means the handler
        // has no matching end line.
        const auto name = head.substr(3, head.find('(') - 3);
        EXPECT_FALSE(handlerBody(safariScriptLibrary, name).empty()) << "no \"end " << name << "\" for " << head;
    }
}

TEST(SafariScriptLibrary, AddressesTheBrowserOnlyThroughItsPlaceholderAndPrivateWindowsThroughSystemEvents) {
    // The browser is named only through __BROWSER_BUNDLE_ID__. The three private-window handlers
    // each talk to the Safari process through System Events.
    EXPECT_THAT(placeholdersIn(safariScriptLibrary), ElementsAre("__BROWSER_BUNDLE_ID__"));
    for (const auto& name : {"__isPrivateWindow", "__getLocalizedMenu", "__createPrivateWindow"}) {
        const auto body = handlerBody(safariScriptLibrary, name);
        EXPECT_THAT(body, Contains("tell application \"System Events\"")) << name;
        EXPECT_THAT(body, Contains("tell process \"Safari\"")) << name;
    }
}

TEST(SafariScriptLibrary, ListsTheFileMenuTitlesOfEveryLocalisationInOrder) {
    // Compared item by item in order, so a new title must go in at its place in the list.
    EXPECT_THAT(propertyTexts(safariScriptLibrary, "__localizedFileMenuNames"),
                ElementsAreArray<std::string>({"Ablage", "Archief", "Archivo", "Arkisto", "Arkiv", "Arquivo", "Arxiu",
                                               "Datoteka", "Dosya", "Fail", "Fájl", "Ficheiro", "Fichier", "File",
                                               "Fișier", "Plik", "Soubor", "Súbor", "Tệp", "文件", "檔案", "파일",
                                               "ملف", "Файл", "קובץ", "ไฟล์", "ファイル", "फ़ाइल", "Αρχείο"}));
}

TEST(SafariScriptLibrary, ListsTheNewPrivateWindowTitlesOfEveryLocalisationInOrder) {
    // Also compared in order; each text must match the property's item exactly, accents and
    // scripts included.
    EXPECT_THAT(propertyTexts(safariScriptLibrary, "__localizedNewPrivateWindowNames"),
                ElementsAreArray<std::string>(
                    {"Cửa sổ riêng tư mới", "Fereastră privată nouă", "Jendela Pribadi Baru",
                     "Neues privates Fenster", "New Private Window", "Nieuw privévenster", "Nouvelle fenêtre privée",
                     "Nova Janela com Navegação Privada", "Nova finestra privada", "Nova janela privada",
                     "Nové anonymné okno", "Nové anonymní okno", "Novi privatni prozor", "Nowe okno prywatne",
                     "Nueva ventana privada", "Nuova finestra privata", "Nyt privat vindue", "Nytt privat fönster",
                     "Nytt privat vindu", "Tetingkap Peribadi Baharu", "Új privát ablak", "Uusi yksityinen ikkuna",
                     "Yeni Özel Pencere", "नई गोपनीय विंडो", "새로운 개인정보 보호 윈도우", "Νέο ιδιωτικό παράθυρο",
                     "חלון פרטי חדש", "Нове приватне вікно", "نافذة خاصة جديدة", "Новое частное окно",
                     "新增私人視窗", "新增私密視窗", "新建无痕浏览窗口", "新規プライベートウインドウ",
                     "หน้าต่างส่วนตัวใหม่"}));
}

TEST(SafariScriptLibrary, TabIdentifiersJoinTheWindowIdentifierAndThePositionWithAColon) {
    // A tab identifier joins window identifier and tab position, e.g. window 3, tab 2 gives "3:2".
    // The lookup splits it back, answers null when no window has that identifier, and otherwise
    // picks the tab by index.
    EXPECT_THAT(handlerBody(safariScriptLibrary, "__buildTabID"),
                ElementsAre("return (windowID as text) & \":\" & tabIndex"));
    EXPECT_THAT(handlerBody(safariScriptLibrary, "__splitTabIdIntoWindowIdAndTabIndex"),
                ElementsAre("return my splitString(tabID, \":\")"));
    const auto lookup = handlerBody(safariScriptLibrary, "findNativeTabAndWindowForTabID");
    EXPECT_THAT(lookup, Contains("set {windowID, tabIndex} to my __splitTabIdIntoWindowIdAndTabIndex(tabID)"));
    EXPECT_THAT(lookup, Contains("set nativeWindow to my findNativeWindowWithID(windowID)"));
    EXPECT_THAT(lookup, Contains("if nativeWindow is null then return null"));
    EXPECT_THAT(lookup, Contains("set nativeTab to tab index tabIndex of nativeWindow"));
}

TEST(SafariScriptLibrary, RecordsStartFromEveryKeyWithItsInitialValue) {
    // Each record is first set with every key at its initial value, empty texts, false flags, zero
    // indexes and an empty tab list. The window record also handles a window with no current tab
    // and takes its title from its name.
    EXPECT_THAT(handlerBody(safariScriptLibrary, "makeBrowserTabData"),
                Contains("set browserTabData to {htmlContent:\"\", isLoading:false, isPrivate:false, "
                         "pageSelectionHTML:\"\", pageSelectionText:\"\", tabID:\"\", tabTitle:\"\", tabURL:\"\", "
                         "textContent:\"\"}"));
    const auto window = handlerBody(safariScriptLibrary, "makeBrowserWindowData");
    EXPECT_THAT(window, Contains("set browserWindowData to {activeTab:\"\", activeTabID:\"\", activeTabIndex:0, "
                                 "isPrivate:false, isVisible:false, tabsList:{}, windowID:\"\", windowIndex:0, "
                                 "windowTitle:\"\"}"));
    EXPECT_THAT(window, Contains("if current tab is missing value then"));
    EXPECT_THAT(window, Contains("set windowTitle of browserWindowData to name"));
}

TEST(SafariScriptLibrary, PrivateWindowIsOneThatSystemEventsNamesDifferently) {
    // A window counts as private when Safari's name for it differs from the System Events name at
    // the same index. A private window is made by clicking the File menu item whose title is in
    // the localised list.
    const auto body = handlerBody(safariScriptLibrary, "__isPrivateWindow");
    EXPECT_THAT(body, Contains("set processWindowNames to (name of windows) as list"));
    EXPECT_THAT(body, Contains("set processWindowName to item nativeWindowIdx of processWindowNames"));
    EXPECT_THAT(body, Contains("return nativeWindowName is not processWindowName"));
    const auto create = handlerBody(safariScriptLibrary, "__createPrivateWindow");
    EXPECT_THAT(create, Contains("set fileMenu to my __getLocalizedMenu(my __localizedFileMenuNames)"));
    EXPECT_THAT(create, Contains("if my __localizedNewPrivateWindowNames contains (menuItem as string) then"));
    EXPECT_THAT(create, Contains("click menu item idx of fileMenu"));
}

TEST(SafariScriptLibrary, VersionIsReadFromTheFrontTabsUserAgent) {
    // The version comes from the front window's current tab, with a separate branch when no window
    // is open.
    const auto body = handlerBody(safariScriptLibrary, "getBrowserVersionString");
    EXPECT_THAT(body, Contains("if (count of windows) is 0 then"));
    EXPECT_THAT(body, Contains("tell current tab of front window"));
    const std::string line = R"(return do javascript "navigator.userAgent.match(/Version\\/([\\d+\\.]+)/)?.[1] || ''")";
    ASSERT_THAT(body, Contains(line));

    // In the AppleScript literal each backslash is doubled; appleScriptStringAfter gives back the
    // JavaScript the tab receives, checked against the single-backslash form.
    const auto expression = appleScriptStringAfter(line, "do javascript");
    EXPECT_EQ(expression, R"(navigator.userAgent.match(/Version\/([\d+\.]+)/)?.[1] || '')");
    struct Case {
        std::string userAgent;
        std::string version;
    };
    // With Version/17.4.1 the match gives "17.4.1". Without a Version token the match is null, ?.
    // gives undefined and || '' turns it into "".
    for (const auto& [userAgent, version] : std::vector<Case>{
             {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4.1 Safari/605.1.15",
              "17.4.1"},
             {"Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 (KHTML, like Gecko) Safari/605.1.15", ""}}) {
        JavaScriptContext context;
        // The expression runs against a navigator object built from each user agent, since the
        // standalone context has no browser.
        const auto answer =
            context.evaluate("var navigator = {userAgent: '" + userAgent + "'};\n" + expression);
        ASSERT_TRUE(answer.has_value()) << answer.error();
        EXPECT_EQ(*answer, version) << userAgent;
    }
}

TEST(SafariScriptLibrary, JavascriptRunsThroughDoJavascriptInTheTab) {
    // The whole body is these five lines: address the browser by its placeholder id, then run the
    // given JavaScript in the given tab and return its result.
    EXPECT_THAT(handlerBody(safariScriptLibrary, "executeJavascriptInTab"),
                ElementsAre("tell application id \"__BROWSER_BUNDLE_ID__\"", "tell nativeTab", "return do javascript js",
                            "end tell", "end tell"));
}
