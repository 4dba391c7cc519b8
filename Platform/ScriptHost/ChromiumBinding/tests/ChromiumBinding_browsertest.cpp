// Action scripts composed by the runner, run by the interpreter against a
// private headless Chromium reached through the browser registry.
#include "BrowserTesting/TestBrowser.h"
#include "BrowserTesting/TestPageServer.h"
#include "ChromiumBinding/LiveChromiumBindings.h"
#include "Dependencies/DependencyValues.h"
#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/Scriptacular.h"
#include "ScriptInterpreter/InterpreterScriptHost.h"
#include "support/BrowserMachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

using namespace navorel;
using ::testing::ElementsAre;

namespace {

// The script target of every test; its bundle identifier is the one model() asks the registry for.
const TargetContext chromium("org.chromium.chromium", "Chromium");

using TabSummary = std::pair<std::string, std::string>;  // title, URL

// Shares one headless browser and one page server across the suite. Each test builds its own
// machine, registry and interpreter, so a script run sees only the applications added in SetUp.
class ChromiumBindingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto started = TestBrowser::start();
        ASSERT_TRUE(started) << started.error();
        // Released into a raw pointer kept for the whole suite and deleted in TearDownTestSuite. A
        // failed start leaves it null, which SetUp's assertion turns into a failure of every test.
        testBrowser = std::move(*started).release();
        pages = new TestPageServer;
        // Each page has its own title, so openPage can tell by title when a tab has loaded.
        pages->setPage("/first", {.body = "<title>First</title><p>one</p>"});
        pages->setPage("/second", {.body = "<title>Second</title><p>two</p>"});
        pages->setPage("/third", {.body = "<title>Third</title>"});
    }
    static void TearDownTestSuite() {
        delete pages;
        delete testBrowser;
    }

    void SetUp() override {
        ASSERT_NE(testBrowser, nullptr);
        // The fake machine reports the test browser as a running Chromium with its pid and profile
        // folder, for the locator to find.
        machine.addRunningChromium(testBrowser->pid(), testBrowser->userDataDir());
        // The launcher always refuses, so the registry can only reach the test browser that is
        // already running.
        registry = std::make_shared<ChromiumBrowserRegistry>(
            ChromiumBrowserAccess(ChromiumBrowserLocator(machine.host()), refusingLauncher));
        addChromiumBindings(*applications, registry);
        // A DevTools connection of the test's own, used to read what the browser itself reports,
        // apart from the binding.
        auto connected = testBrowser->connect();
        ASSERT_TRUE(connected);
        raw = *connected;
        // The browser's first tab may still be on its way to its start page.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls every 50 ms, for up to 20 s, until no page target has an empty URL. Past the
        // deadline the test goes on regardless.
        while (std::ranges::any_of(browserTabs(), [](const TabSummary& tab) { return tab.second.empty(); }) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    static std::expected<DevToolsEndpoint, std::string> refusingLauncher(const ChromiumBrowserAccess::LaunchRequest&) {
        return std::unexpected("no browser is started here");
    }

    // Asks the registry again on each call; a failed lookup is recorded as a test failure.
    std::shared_ptr<ChromiumBrowser> model() {
        auto browser = registry->browser("org.chromium.chromium");
        EXPECT_TRUE(browser) << browser.error().message();
        return *browser;
    }

    // The page tabs as the browser itself lists its targets.
    std::multiset<TabSummary> browserTabs() {
        std::multiset<TabSummary> tabs;
        // Target.getTargets lists targets of every type, so only those of type "page" are kept.
        auto answer = raw->call("Target.getTargets");
        EXPECT_TRUE(answer) << answer.error().message;
        for (const auto& target : answer->at("targetInfos")) {
            if (target.at("type") == "page") tabs.insert({target.at("title").get<std::string>(), target.at("url").get<std::string>()});
        }
        return tabs;
    }

    // A new tab showing the page, once its title is in; answers the tab's
    // identifier as scripts see it.
    std::string openPage(const std::string& path, const std::string& title) {
        // Each tab gets an address of its own, so it is found again by it.
        static int opened = 0;
        // The counter makes each URL unique, for example /first?tab=1 and then /first?tab=2. The
        // snapshot search below then finds exactly this tab even when the same page is open twice.
        const std::string url = pages->url(path) + "?tab=" + std::to_string(++opened);
        auto created = raw->call("Target.createTarget", {{"url", url}});
        EXPECT_TRUE(created) << created.error().message;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for the title and URL together, so the page has loaded far enough to show its
        // title. On timeout it records a failure and falls through.
        while (!browserTabs().contains({title, url})) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the page never showed its title " << title;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The identifier scripts use comes from the model's snapshot, so the tab is matched there
        // by its unique URL. An empty string is answered when the tab is absent.
        auto snapshot = model()->snapshot();
        EXPECT_TRUE(snapshot);
        for (const auto& window : (*snapshot)->windows)
            for (const auto& tab : window.tabs)
                if (tab.url == url) return tab.id;
        ADD_FAILURE() << "the model does not list the new tab";
        return {};
    }

    std::size_t tabCount() { return browserTabs().size(); }

    static inline TestBrowser* testBrowser = nullptr;
    static inline TestPageServer* pages = nullptr;
    navorel::testing::BrowserMachine machine;
    std::shared_ptr<ChromiumBrowserRegistry> registry;
    std::shared_ptr<DevToolsConnection> raw;
    // Shared with the interpreter below, so the bindings added in SetUp are the applications its
    // scripts can address.
    std::shared_ptr<ScriptApplications> applications = std::make_shared<ScriptApplications>();
    DependencyOverride<ScriptHostKey> interpreter{std::make_shared<InterpreterScriptHost>(
        InterpreterScriptHost::Configuration{applications, std::make_shared<LiveScriptClock>(), {}})};
};

// Runs the runner's tab-listing script and compares its result with the browser's own list of page
// targets.
TEST_F(ChromiumBindingTest, TheTabListIsTheBrowsersOwnTabs) {
    openPage("/first", "First");
    openPage("/second", "Second");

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
    for (const auto& tab : *tabs) listed.insert({tab.tabTitle, tab.tabURL});
    const auto own = browserTabs();
    EXPECT_EQ(ours(listed), ours(own));
    EXPECT_EQ(listed.size(), own.size());
    // "Second" was opened once, so it must be listed exactly once.
    EXPECT_EQ(std::count_if(tabs->begin(), tabs->end(), [](const auto& tab) { return tab.tabTitle == "Second"; }), 1);
}

TEST_F(ChromiumBindingTest, JavascriptRunsInTheFrontTab) {
    const std::string tab = openPage("/first", "First");
    auto browser = model();
    auto snapshot = browser->snapshot();
    ASSERT_TRUE(snapshot);
    // Looks the tab up by the identifier openPage answered, to get its window id and its tab
    // index.
    auto place = (*snapshot)->tab(tab);
    ASSERT_TRUE(place);
    // Activating the tab also brings its window to the front.
    ASSERT_TRUE(browser->setActiveTabIndex(place->window->id, place->tab->index));

    // The JavaScript reads /first's title and its paragraph and computes 6 * 7; the payload hands
    // every value back as a string.
    auto texts = Scriptacular::create(frontTabJavascriptPayload(), {},
                                      "return [document.title, document.querySelector('p').textContent, 6 * 7]",
                                      chromium, false)
                     ->runReturningStrings();

    ASSERT_TRUE(texts) << texts.error();
    EXPECT_THAT(*texts, ElementsAre("First", "one", "42"));
}

// Creates a tab through a script, then focuses an earlier tab by its identifier and closes the
// front tab. Finally it checks that focusing the closed tab fails with tabNotFound.
TEST_F(ChromiumBindingTest, CreateFocusAndCloseTabs) {
    const std::string first = openPage("/third", "Third");
    // Counted with /third already open, so the created tab makes the count before + 1.
    const std::size_t before = tabCount();

    auto created = Scriptacular::create(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                                            "\nset newTab to my createTabInWindow(FRONT_WINDOW, null)\nreturn success(my "
                                            "makeBrowserTabData(newTab, FRONT_WINDOW, null))",
                                        {}, "", chromium, false)
                       ->runReturningTabData();
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(tabCount(), before + 1);
    auto snapshot = model()->snapshot();
    ASSERT_TRUE(snapshot);
    // The identifier the script reported must be one the model knows.
    EXPECT_TRUE((*snapshot)->tab(created->tabID));

    // A script that finds a tab and its window by identifier, focuses both and answers the tab's
    // data. It fails when no tab matches.
    const auto focusTab = [](const std::string& tabID) {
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
    // Focusing must make the tab the active one of the front window, which the snapshot lists
    // first.
    ASSERT_NE((*snapshot)->windows.at(0).activeTab(), nullptr);
    EXPECT_EQ((*snapshot)->windows.at(0).activeTab()->id, first);

    // Captures the front tab's data before closing it, with its identifier set to "0", so the
    // closed tab's title can still be checked.
    auto closed = Scriptacular::create(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                                           "\nset tabData to my makeBrowserTabData(FRONT_TAB, FRONT_WINDOW, null)\nset "
                                           "tabID of tabData to \"0\"\nclose FRONT_TAB\nreturn success(tabData)",
                                       {}, "", chromium, false)
                      ->runReturningTabData();
    ASSERT_TRUE(closed) << closed.error();
    EXPECT_EQ(closed->tabTitle, "Third");
    // After focusing, the front tab is the /third tab. Closing it offsets the tab created above,
    // and no tab titled "Third" remains.
    EXPECT_EQ(tabCount(), before);
    for (const auto& [title, url] : browserTabs()) EXPECT_NE(title, "Third");

    // A tab that is gone is not found, and the script says so.
    auto gone = focusTab(first);
    // The closed tab's identifier no longer resolves, so the run fails instead of answering data.
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), AppleScriptRuntimeError::tabNotFound);
}

} // namespace
