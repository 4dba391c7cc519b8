// Action scripts composed by the runner, run by the interpreter against a
// private headless Chromium reached through the browser registry.
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/Scriptacular.h"
#include "ScriptedBrowserTesting/ScriptedChromium.h"

#include "support/InstalledBrowsers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::ScriptedChromium;
using ::testing::ElementsAre;

namespace {

using navorel::testing::chromium;

using TabSummary = std::pair<std::string, std::string>;  // title, URL

// One Chromium and one page server are shared by every test in the suite. Tabs and windows that a
// test opens stay open for later tests unless the test closes them. So checks go by each tab's own
// address rather than by counts of titles.
class ChromiumBindingTest : public ::testing::Test {
protected:
    // If the start fails, the assertion returns before harness is set, so it stays null; SetUp
    // then fails each test rather than letting them dereference it.
    static void SetUpTestSuite() {
        auto started = ScriptedChromium::start();
        ASSERT_TRUE(started) << started.error();
        // release() leaves the harness owned by the static raw pointer, which TearDownTestSuite
        // deletes.
        harness = std::move(*started).release();
        pages = new TestPageServer;
        // openPage waits for these titles, so each body carries a <title> that matches what the
        // tests pass.
        pages->setPage("/first", {.body = "<title>First</title><p>one</p>"});
        pages->setPage("/second", {.body = "<title>Second</title><p>two</p>"});
        pages->setPage("/third", {.body = "<title>Third</title>"});
    }
    // Frees the two objects SetUpTestSuite allocated with new; nothing else owns them.
    static void TearDownTestSuite() {
        delete pages;
        delete harness;
    }

    void SetUp() override {
        ASSERT_NE(harness, nullptr);
        // raw is the direct DevTools connection, which tests use to ask the browser itself rather
        // than going through a script.
        raw = harness->raw();
    }

    std::shared_ptr<ChromiumBrowser> model() { return harness->model(); }
    // A multiset, so two tabs with the same title and URL both count in tabCount.
    std::multiset<TabSummary> browserTabs() { return harness->pageTabs(); }
    std::size_t tabCount() { return browserTabs().size(); }

    // A new tab showing the page, once its title is in; answers the tab's
    // identifier as scripts see it. Each tab gets an address of its own, so
    // it is found again by it.
    std::string openPage(const std::string& path, const std::string& title) {
        // A function-local static, so the counter runs on across every test in the suite rather
        // than starting again per test: the first call anywhere gets "?tab=1", the next "?tab=2",
        // and so on.
        static int opened = 0;
        const std::string tab = harness->openPage(pages->url(path) + "?tab=" + std::to_string(++opened), title);
        // EXPECT rather than ASSERT, so the caller still goes on, holding an empty identifier.
        EXPECT_FALSE(tab.empty()) << "the page " << path << " never showed its title " << title;
        return tab;
    }

    // Inline statics so the suite-wide setup can assign them without a definition outside the
    // class.
    static inline ScriptedChromium* harness = nullptr;
    static inline TestPageServer* pages = nullptr;
    std::shared_ptr<DevToolsConnection> raw;
    // Built when each test object is constructed, before SetUp; while it lives, script runs
    // resolve ScriptHostKey to the harness's script host. It falls back to nullptr when the
    // browser never started, and SetUp then fails the test.
    DependencyOverride<ScriptHostKey> interpreter{harness ? harness->scriptHost() : nullptr};
};

TEST_F(ChromiumBindingTest, TheTabListIsTheBrowsersOwnTabs) {
    openPage("/first", "First");
    openPage("/second", "Second");

    // The second argument holds script variables (none here), the third the page JavaScript
    // (none), and the result is read as a list of tab records.
    auto tabs = Scriptacular::create(windowCountGuardSnippet() + "\nreturn success(my getListOfTabs())", {}, "",
                                     chromium, false)
                    ->runReturningTabDataList();

    ASSERT_TRUE(tabs) << tabs.error();
    // The browser's own start tab changes its title while it loads; compare
    // the pages of the test and count every tab.
    auto ours = [](const std::multiset<TabSummary>& all) {
        std::multiset<TabSummary> kept;
        for (const auto& tab : all)
            if (tab.second.starts_with("http://")) kept.insert(tab);
        return kept;
    };
    std::multiset<TabSummary> listed;
    for (const auto& tab : *tabs) listed.insert(TabSummary{tab.tabTitle, tab.tabURL});
    const auto own = browserTabs();
    EXPECT_EQ(ours(listed), ours(own));
    // The size check covers every tab, the start tab included, so a tab missing from the list or
    // listed twice still shows.
    EXPECT_EQ(listed.size(), own.size());
    // A tab listed twice would push this count past one.
    EXPECT_EQ(std::count_if(tabs->begin(), tabs->end(), [](const auto& tab) { return tab.tabTitle == "Second"; }), 1);
}

TEST_F(ChromiumBindingTest, JavascriptRunsInTheFrontTab) {
    const std::string tab = openPage("/first", "First");
    auto browser = model();
    // The snapshot maps the tab's identifier to its window and its index there, which
    // setActiveTabIndex needs.
    auto snapshot = browser->snapshot();
    ASSERT_TRUE(snapshot);
    auto place = (*snapshot)->tab(tab);
    ASSERT_TRUE(place);
    // Activating the tab also brings its window to the front.
    ASSERT_TRUE(browser->setActiveTabIndex(place->window->id, place->tab->index));

    // Each element of the returned array comes back as a string, so the number 6 * 7 arrives as
    // "42".
    auto texts = Scriptacular::create(frontTabJavascriptPayload(), {},
                                      "return [document.title, document.querySelector('p').textContent, 6 * 7]",
                                      chromium, false)
                     ->runReturningStrings();

    ASSERT_TRUE(texts) << texts.error();
    EXPECT_THAT(*texts, ElementsAre("First", "one", "42"));
}

TEST_F(ChromiumBindingTest, CreateFocusAndCloseTabs) {
    const std::string first = openPage("/third", "Third");
    const std::size_t before = tabCount();

    // frontVariablesLine supplies FRONT_WINDOW; the null URL leaves the new tab's address to the
    // browser.
    auto created = Scriptacular::create(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                                            "\nset newTab to my createTabInWindow(FRONT_WINDOW, null)\nreturn success(my "
                                            "makeBrowserTabData(newTab, FRONT_WINDOW, null))",
                                        {}, "", chromium, false)
                       ->runReturningTabData();
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(tabCount(), before + 1);
    auto snapshot = model()->snapshot();
    ASSERT_TRUE(snapshot);
    // The identifier the script reports must be one the browser itself knows.
    EXPECT_TRUE((*snapshot)->tab(created->tabID));

    const auto focusTab = [](const std::string& tabID) {
        // When the lookup finds nothing the script returns failure(5); the last check of this test
        // expects that to surface as tabNotFound.
        return Scriptacular::create(windowCountGuardSnippet() + "\nset tabID to \"" + tabID +
                                            "\"\nset nativeObjects to my findNativeTabAndWindowForTabID(tabID)\nif "
                                            "nativeObjects is missing value or nativeObjects is null then\n  return "
                                            "failure(5)\nend if\nset {nativeTab, nativeWindow} to nativeObjects\nmy "
                                            "focusTabAndWindow(nativeTab, nativeWindow)\nreturn success(my "
                                            "makeBrowserTabData(nativeTab, nativeWindow, null))",
                                    {}, "", chromium, false)
            ->runReturningTabData();
    };
    auto focused = focusTab(first);
    ASSERT_TRUE(focused) << focused.error();
    EXPECT_EQ(focused->tabTitle, "Third");
    snapshot = model()->snapshot();
    ASSERT_TRUE(snapshot);
    ASSERT_NE((*snapshot)->windows.at(0).activeTab(), nullptr);
    // The first window of the snapshot is expected to be the one just brought to the front, with
    // the focused tab active.
    EXPECT_EQ((*snapshot)->windows.at(0).activeTab()->id, first);

    // The tab record is built before the close, while FRONT_TAB still exists, and its tabID is
    // then set to "0".
    auto closed = Scriptacular::create(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                                           "\nset tabData to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\nset "
                                           "tabID of tabData to \"0\"\nclose FRONT_TAB\nreturn success(tabData)",
                                       {}, "", chromium, false)
                      ->runReturningTabData();
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_EQ(closed->tabTitle, "Third");
    // The count comes back to its value before the create, so exactly one tab went.
    EXPECT_EQ(tabCount(), before);
    // No tab anywhere still carries the Third title.
    for (const auto& [title, url] : browserTabs()) EXPECT_NE(title, "Third");

    // A tab that is gone is not found, and the script says so.
    auto gone = focusTab(first);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), AppleScriptRuntimeError::tabNotFound);
}

// One parameter set for the window test: the mode and the name as typed, plus the same name
// escaped for an AppleScript string literal.
struct NewWindowCase {
    std::string mode;
    std::string name;         // as the user typed it
    // Quotes carry a backslash here: the name Work "A" is sent as Work \"A\".
    std::string sentName;     // as the create-window lines carry it
};

// Lets gtest print a case readably in failure messages, as the mode followed by the quoted name.
void PrintTo(const NewWindowCase& window, std::ostream* out) { *out << window.mode << " \"" << window.name << "\""; }

class ChromiumBindingMakeWindowTest : public ChromiumBindingTest,
                                      public ::testing::WithParamInterface<NewWindowCase> {};

TEST_P(ChromiumBindingMakeWindowTest, MakesTheWindowTheCreateWindowLinesAskFor) {
    const auto& [mode, name, sentName] = GetParam();
    // A static counter, so each parameter case loads its own address ("?window=1", "?window=2",
    // …), and its page target can be told apart from those of earlier cases.
    static int made = 0;
    const std::string url = pages->url("/second") + "?window=" + std::to_string(++made);

    // The script waits 0.8 seconds after making the window before it sets the URL of the window's
    // first tab.
    auto window = Scriptacular::create("set nativeWindow to make window with properties {   mode: \"" + mode +
                                           "\",   given name: \"" + sentName + "\" }\ndelay 0.8\n"
                                           "set URL of first tab in nativeWindow to \"" + url + "\"\n"
                                           "return success(my makeBrowserWindowData(nativeWindow))",
                                       {}, "", chromium, false)
                      ->runReturningWindowData();

    ASSERT_TRUE(window) << window.error();
    const bool incognito = mode == "incognito";
    EXPECT_EQ(window->isPrivate, incognito);
    // A newly made window is expected at index 1, the front.
    EXPECT_EQ(window->windowIndex, 1);
    ASSERT_EQ(window->tabsList.size(), 1u);
    EXPECT_EQ(window->tabsList[0].isPrivate, incognito);
    // With no name given, the title is whatever the browser picks, so it is not checked.
    if (!name.empty()) {
        EXPECT_EQ(window->windowTitle, name);
    }

    // The browser's own view: one page with the address, in a window of its
    // own, and in a private browser context exactly when the window is private.
    std::string targetId;
    std::string contextId;
    // Retried until a page target with this exact URL shows up; browserContextId defaults to empty
    // when the target lacks it.
    ASSERT_TRUE(eventually([&] {
        auto answer = raw->call("Target.getTargets");
        if (!answer) return false;
        for (const auto& target : answer->at("targetInfos"))
            if (target.at("type") == "page" && target.at("url") == url) {
                targetId = target.at("targetId").get<std::string>();
                contextId = target.value("browserContextId", "");
                return true;
            }
        return false;
    })) << "the browser never showed " << url;
    // The test counts a window as private exactly when its page's context is in this list; a
    // window that is not private must have a context outside it.
    auto contexts = raw->call("Target.getBrowserContexts");
    ASSERT_TRUE(contexts) << contexts.error().message;
    const auto privateContexts = contexts->at("browserContextIds").get<std::vector<std::string>>();
    EXPECT_EQ(std::ranges::find(privateContexts, contextId) != privateContexts.end(), incognito);
    // The window id the script reports must be the decimal text of the numeric windowId that the
    // browser gives for the page.
    auto home = raw->call("Browser.getWindowForTarget", {{"targetId", targetId}});
    ASSERT_TRUE(home) << home.error().message;
    EXPECT_EQ(window->windowID, std::to_string(home->at("windowId").get<std::int64_t>()));

    // A later listing of the windows still shows the given name and the mode.
    auto listed = Scriptacular::create("return success(my getListOfWindows())", {}, "", chromium, false)
                      ->runReturningWindowDataList();
    ASSERT_TRUE(listed) << listed.error();
    // Finds the listed record by projecting windowID, so the check does not depend on window
    // order.
    auto same = std::ranges::find(*listed, window->windowID, &BrowserWindowData::windowID);
    ASSERT_NE(same, listed->end());
    EXPECT_EQ(same->isPrivate, incognito);
    if (!name.empty()) {
        EXPECT_EQ(same->windowTitle, name);
    }
    ASSERT_EQ(same->tabsList.size(), 1u);
    EXPECT_EQ(same->tabsList[0].tabURL, url);

    // specificWindowSnippet defines REQUESTED_WINDOW for this id; the record is made before the
    // close, while the window still exists.
    auto closed = Scriptacular::create(specificWindowSnippet(window->windowID) +
                                           "\nset windowData to my makeBrowserWindowData(REQUESTED_WINDOW)\n"
                                           "close REQUESTED_WINDOW\nreturn success(windowData)",
                                       {}, "", chromium, false)
                      ->runReturningWindowData();
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_EQ(closed->windowID, window->windowID);
    // Closing is not immediate in the browser, so the tab list is polled until the address is
    // gone.
    EXPECT_TRUE(eventually([&] {
        for (const auto& [title, address] : browserTabs())
            if (address == url) return false;
        return true;
    })) << "the window's page is still open";
}

// The suffix names the cases after their mode and position: normal0, normal1, incognito2.
INSTANTIATE_TEST_SUITE_P(Modes, ChromiumBindingMakeWindowTest,
                         ::testing::Values(NewWindowCase{"normal", "", ""},
                                           NewWindowCase{"normal", "Work \"A\"", "Work \\\"A\\\""},
                                           NewWindowCase{"incognito", "Private notes", "Private notes"}),
                         [](const auto& info) { return info.param.mode + std::to_string(info.index); });

TEST_F(ChromiumBindingTest, SettingATabsUrlNavigatesThatTab) {
    const std::string tab = openPage("/first", "First");
    const std::string next = pages->url("/third") + "?moved=1";
    const std::size_t before = tabCount();

    // The new address goes in as the script variable newUrl through the second argument rather
    // than being spliced into the script text.
    auto moved = Scriptacular::create(windowCountGuardSnippet() + "\nset tabID to \"" + tab +
                                          "\"\nset {nativeTab, nativeWindow} to my findNativeTabAndWindowForTabID(tabID)\n"
                                          "set URL of nativeTab to newUrl\n"
                                          "return success(my makeBrowserTabData(nativeTab, nativeWindow, null))",
                                      {{"newUrl", next}}, "", chromium, false)
                     ->runReturningTabData();

    ASSERT_TRUE(moved) << moved.error();
    // Navigation keeps the tab's identity: the same identifier comes back.
    EXPECT_EQ(moved->tabID, tab);
    EXPECT_TRUE(eventually([&] { return browserTabs().contains({"Third", next}); }))
        << "the tab never reached " << next;
    // Unchanged count: the tab moved in place rather than opening a new one.
    EXPECT_EQ(tabCount(), before);
}

// The reload action's run: the page's statement through the JavaScript file.
TEST_F(ChromiumBindingTest, ReloadingThroughTheJavascriptFileReloadsThePage) {
    const std::string tab = openPage("/first", "First");
    auto browser = model();
    // A reload throws away the page's window state, so the mark's type turning to "undefined"
    // below shows that a reload happened.
    ASSERT_TRUE(browser->executeJavascript(tab, "window.reloadMark = 'before'; true"));

    // The target is written as the bundle identifier, a colon and the tab's identifier.
    auto reloaded = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {},
                                         "document.location.reload()", chromium, false)
                        ->runReturningStrings();

    // Whether the reloaded page has replaced the old one when the script
    // first looks decides between a result and the page-load failure.
    if (!reloaded) {
        EXPECT_EQ(reloaded.error(), AppleScriptRuntimeError::pageLoadDuringExecution);
    }
    EXPECT_TRUE(eventually([&] {
        auto mark = browser->executeJavascript(tab, "typeof window.reloadMark");
        return mark && *mark == "undefined";
    })) << "the page was not reloaded";
}

TEST_F(ChromiumBindingTest, ThePageNavigatingAwayDuringTheRunAnswersThePageLoadFailure) {
    const std::string tab = openPage("/first", "First");
    const std::string away = pages->url("/second") + "?away=1";

    // The page leaves after 50 ms, while the script is still waiting on a promise that never
    // settles.
    auto runner = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {},
                                       "setTimeout(() => { location.href = '" + away +
                                           "' }, 50);\nreturn new Promise(() => {})",
                                       chromium, false);
    // With a 10 s limit, an answer in under 8 s shows the failure came from the navigation, not
    // from the limit running out.
    runner->applescript.jsExecutionTimeout = 10.0;
    const auto started = std::chrono::steady_clock::now();
    auto answer = runner->runReturningStrings();

    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), AppleScriptRuntimeError::pageLoadDuringExecution);
    // Noticed at the first look after the page went, not at the end of the rounds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_TRUE(eventually([&] { return browserTabs().contains({"Second", away}); }));
}

// Each action's page function leaves for another site, so the browser
// swaps the page's renderer and holds every later look until the new page
// is there: the run must have its answer before that.
TEST_F(ChromiumBindingTest, ANavigationThePageScriptStartedIsItsSuccess) {
    // The link, the button and the form all lead to /third, each leaving its own "via" query so
    // that the landing page shows which way was taken.
    const std::string elsewhere = "http://localhost:" + std::to_string(pages->port()) + "/third";
    pages->setPage("/start", {.body = "<title>Start</title><a href=\"" + elsewhere + "?via=link\">Onward</a>"
                                      "<button id=go onclick=\"location.href='" + elsewhere + "?via=button'\">Go</button>"
                                      "<form action=\"" + elsewhere + "\"><input type=text name=via></form>"});
    struct Case {
        std::string payload;
        std::string landsOn;
    };
    // Each case pairs the page function with the address it should land on; for the form, via=form
    // is the value its one field is expected to carry.
    const std::vector<Case> cases{
        {"return [clickPageElement('#go')]", elsewhere + "?via=button"},
        {"return [clickLinkLabelled('Onward')]", elsewhere + "?via=link"},
        {"return [setFormFieldValue('via', 'elementNameAttribute', 'form', false, true)]", elsewhere + "?via=form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // Each case starts from a fresh /start tab, since the previous one has already left.
        const std::string tab = openPage("/start", "Start");
        auto answer = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {}, c.payload,
                                           chromium, false)
                          ->runReturningStrings();
        ASSERT_TRUE(answer) << answer.error();
        // The page function's own result, true, comes back even though its page has gone.
        EXPECT_EQ(*answer, std::vector<std::string>{"true"});
        EXPECT_TRUE(eventually([&] { return browserTabs().contains({"Third", c.landsOn}); }));
    }
}

TEST_F(ChromiumBindingTest, AResultThatOutlastsItsRoundsAnswersTheTimeOut) {
    const std::string tab = openPage("/first", "First");

    // The promise settles after 5000 ms, later than the polling rounds last.
    auto runner = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {},
                                       "return new Promise(resolve => setTimeout(() => resolve('late'), 5000))",
                                       chromium, false);
    const auto started = std::chrono::steady_clock::now();
    auto answer = runner->runReturningStrings();
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_FALSE(answer);
    // The rounds end without a result: the run says it timed out rather than
    // blaming the browser.
    EXPECT_EQ(answer.error(), AppleScriptRuntimeError::javascriptTimedOut);
    // Six rounds with a fifth of a second between them.
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    // Ending before 5 s shows the run stopped at the end of its rounds rather than waiting for the
    // promise.
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST_F(ChromiumBindingTest, AResultWithinItsRoundsIsAnswered) {
    const std::string tab = openPage("/first", "First");

    // 400 ms falls inside the rounds, so the result arrives; the number 7 comes back as the string
    // "7".
    auto answer = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {},
                                       "return new Promise(resolve => setTimeout(() => resolve(['late', 7]), 400))",
                                       chromium, false)
                      ->runReturningStrings();

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_THAT(*answer, ElementsAre("late", "7"));
}

// Removes the run's JavaScript file just before the interpreter reads it.
class FileLosingScriptHost final : public ScriptHost {
public:
    explicit FileLosingScriptHost(std::shared_ptr<ScriptHost> host) : host_(std::move(host)) {}
    std::optional<std::string> prepareTask(const std::filesystem::path& scriptFile) override {
        return host_->prepareTask(scriptFile);
    }
    ScriptCompletion run(const std::filesystem::path& scriptFile, const std::string& handlerName,
                         const std::vector<std::string>& arguments) override {
        // Takes the script file path with its extension swapped: /tmp/run/action.scpt gives
        // /tmp/run/action.js.
        javascriptFile = scriptFile;
        javascriptFile.replace_extension(".js");
        // Records whether a file was really there to remove, so the test can prove the condition
        // it sets up.
        removed = std::filesystem::remove(javascriptFile);
        auto completion = host_->run(scriptFile, handlerName, arguments);
        // Keeps the host's raw error text, which the test compares word for word.
        hostError = completion.error;
        return completion;
    }
    std::filesystem::path javascriptFile;
    bool removed = false;
    std::optional<std::string> hostError;

private:
    std::shared_ptr<ScriptHost> host_;
};

TEST_F(ChromiumBindingTest, AMissingJavascriptFileFailsWithTheReadersError) {
    const std::string tab = openPage("/first", "First");
    // Wraps the host in effect, which is the fixture's interpreter, and installs the wrapper for
    // this test only.
    auto losing = std::make_shared<FileLosingScriptHost>(dependency<ScriptHostKey>());
    DependencyOverride<ScriptHostKey> host{losing};

    auto answer = Scriptacular::create(specificTabJavascriptPayload("org.chromium.chromium:" + tab), {},
                                       "return document.title", chromium, false)
                      ->runReturningStrings();

    ASSERT_TRUE(losing->removed);
    // The reader raises its own message, a plain script error (-2700), which
    // the run reports as a script it could not run.
    EXPECT_EQ(losing->hostError, "Could not read JS file at: " + losing->javascriptFile.string() + " (-2700)");
    ASSERT_FALSE(answer);
    // The reader's failure is reported as malformedScript, not as a browser error.
    EXPECT_EQ(answer.error(), ScriptacularError::malformedScript);
}

} // namespace
