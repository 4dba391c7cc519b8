// Reload Browser Tab and Wait for Browser Tab To Finish Loading run whole:
// their scripts composed with the shipped template and family library and
// run by the AppleScript interpreter against browsers held in memory.
#include "support/InMemoryBrowsersTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Windows are added per test on top of the base fixture's in-memory browsers; only the process
// list is set for all tests.
class ReloadAndWaitEndToEnd : public InMemoryBrowsersTest<> {
protected:
    ReloadAndWaitEndToEnd() {
        // The workflow tool is in front, Chrome right behind it.
        systemEvents->setProcesses({{"Shortcuts", "com.apple.shortcuts", true, true, {}, {}},
                                    {"Google Chrome", "com.google.chrome", false, true, {}, {}}});
    }

    // Chrome: one window with a finished page and, active, one still loading
    // its images.
    void openChromeWindow() {
        // activeTabIndex 2 selects the second tab, slow, which the tests below treat as the front
        // tab.
        ChromiumWindow window;
        window.activeTabIndex = 2;
        window.tabs = {ChromiumTab{.id = "done", .title = "Done", .url = "https://done.example/"},
                       ChromiumTab{.id = "slow", .title = "Slow", .url = "https://slow.example/"}};
        chromeBrowser->addWindow(window);
        // slow stays loading at interactive, so waiting for complete never succeeds; done keeps
        // the default page, which the wait finds finished.
        chromeBrowser->setPage("slow", {.loading = true, .readyState = "interactive"});
    }

    // Runs the wait against Chrome, naming a tab only when one is given. Returns the action's
    // value, or null JSON if there is none; a failed run also fails the test through EXPECT_TRUE.
    json waitFor(const char* state, std::optional<BrowserTabEntity> tab = std::nullopt) {
        json parameters{{"targetContext", entityJSON(chrome)}, {"readyState", state}};
        if (tab) {
            parameters["tabSelection"] = "specificTab";
            parameters["targetTab"] = entityJSON(*tab);
        }
        const auto outcome = env.run("QxNv_Release_WaitForTabToFinishLoading", parameters);
        EXPECT_TRUE(outcome) << failureOf(outcome);
        return outcome && outcome->value() ? *outcome->value() : json();
    }
};

} // namespace

TEST_F(ReloadAndWaitEndToEnd, ReloadRunsTheStatementInTheFrontTabOfTheFrontmostBrowser) {
    openChromeWindow();
    std::string reloadedTab;
    // Records which tab received the reload statement; the empty outcome lets the statement finish
    // normally.
    chromeBrowser->setPageScript([&](const ChromiumTab& tab, InMemoryPage&, const std::string& source) {
        if (source.find("document.location.reload()") != std::string::npos) reloadedTab = tab.id;
        return InMemoryPageOutcome{};
    });

    // Neither targetContext nor tabSelection is given. Shortcuts is frontmost, yet Chrome's front
    // tab is the one reloaded.
    const auto outcome = env.run("QxNv_Release_ReloadTab", {{"pauseAfterSucessInSeconds", "0.5"}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    // Reload returns no value.
    EXPECT_FALSE(outcome->value());
    EXPECT_EQ(reloadedTab, "slow");
    EXPECT_THAT(env.pauses, ElementsAre(0.5));
}

TEST_F(ReloadAndWaitEndToEnd, ReloadOfAGivenTabWhosePageIsReplacedBeforeTheFirstLook) {
    openChromeWindow();
    // navigatesAway makes every statement replace its page, which the reload action counts as the
    // reload it asked for.
    chromeBrowser->setPageScript([](const ChromiumTab&, InMemoryPage&, const std::string&) {
        return InMemoryPageOutcome{InMemoryPageOutcome::Kind::navigatesAway, {}};
    });
    // targetContext names Safari while the tabs are Chrome's. The runs succeed or fail by the
    // Chrome tab alone.
    const auto given = json{{"targetContext", entityJSON(safari)}, {"tabSelection", "specificTab"},
                            {"pauseAfterSucessInSeconds", "1.0"}};

    auto done = given;
    done["targetTab"] = entityJSON(tabEntity(chrome, "done"));
    const auto outcome = env.run("QxNv_Release_ReloadTab", done);
    ASSERT_TRUE(outcome) << failureOf(outcome);
    EXPECT_THAT(env.pauses, ElementsAre(1.0));

    auto gone = given;
    gone["targetTab"] = entityJSON(tabEntity(chrome, "gone"));
    // A missing tab fails with tabNotFound and adds no pause, so env.pauses still holds only the
    // first run's 1.0.
    EXPECT_EQ(failureOf(env.run("QxNv_Release_ReloadTab", gone)), "AppleScriptRuntimeError.tabNotFound");
    EXPECT_THAT(env.pauses, ElementsAre(1.0));
}

TEST_F(ReloadAndWaitEndToEnd, WaitAcceptsAFinishedPageForEitherStateAtTheFirstLook) {
    openChromeWindow();
    const auto done = tabEntity(chrome, "done");

    EXPECT_EQ(waitFor("interactive", done), json(true));
    EXPECT_EQ(waitFor("complete", done), json(true));
    // Both states are met at the first look, so no time is slept.
    EXPECT_EQ(clock->slept(), 0.0);
}

TEST_F(ReloadAndWaitEndToEnd, WaitForAPageStillLoadingItsImages) {
    openChromeWindow();

    EXPECT_EQ(waitFor("interactive"), json(true));
    EXPECT_EQ(clock->slept(), 0.0);

    // Forty looks half a second apart, then false rather than an error.
    const auto readsBefore = chromeBrowser->executedJavascript().size();
    EXPECT_EQ(waitFor("complete", tabEntity(chrome, "slow")), json(false));
    // 20 seconds is the forty looks times half a second.
    EXPECT_DOUBLE_EQ(clock->slept(), 20.0);
    const auto reads = chromeBrowser->executedJavascript();
    // Only reads after readsBefore are counted, leaving out those of the first wait.
    EXPECT_EQ(std::count(reads.begin() + static_cast<std::ptrdiff_t>(readsBefore), reads.end(), "document.readyState"), 40);
    // The wait action never pauses.
    EXPECT_TRUE(env.pauses.empty());
}

TEST_F(ReloadAndWaitEndToEnd, WaitForAGivenSafariTab) {
    ChromiumWindow window;
    window.tabs = {ChromiumTab{.id = "docs", .title = "Docs", .url = "https://docs.example/"}};
    // The window goes into Safari, and its returned id plus ":1" forms the tab id. A single
    // readyState read shows the page qualified at the first look.
    const auto id = safariBrowser->addWindow(window);
    safariBrowser->setPage("docs", {.readyState = "interactive"});

    const auto outcome = env.run("QxNv_Release_WaitForTabToFinishLoading",
                                 {{"targetContext", entityJSON(chrome)},
                                  {"tabSelection", "specificTab"},
                                  {"targetTab", entityJSON(tabEntity(safari, std::to_string(id) + ":1"))}});

    ASSERT_TRUE(outcome) << failureOf(outcome);
    EXPECT_EQ(outcome->value(), json(true));
    const auto reads = safariBrowser->executedJavascript();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "document.readyState"), 1);
}

TEST_F(ReloadAndWaitEndToEnd, WaitFailsForATabThatIsGoneAndABrowserWithoutWindows) {
    const auto params = json{{"targetContext", entityJSON(chrome)}};
    // With no windows, the guard stops both actions before any JavaScript runs.
    EXPECT_EQ(failureOf(env.run("QxNv_Release_WaitForTabToFinishLoading", params)),
              "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_EQ(failureOf(env.run("QxNv_Release_ReloadTab", params)), "AppleScriptRuntimeError.noOpenWindows");
    EXPECT_TRUE(chromeBrowser->executedJavascript().empty());

    openChromeWindow();
    // With a window open, a tab id the browser does not have fails with tabNotFound.
    EXPECT_EQ(failureOf(env.run("QxNv_Release_WaitForTabToFinishLoading",
                                  {{"targetContext", entityJSON(chrome)},
                                   {"tabSelection", "specificTab"},
                                   {"targetTab", entityJSON(tabEntity(chrome, "closed"))}})),
              "AppleScriptRuntimeError.tabNotFound");
}
