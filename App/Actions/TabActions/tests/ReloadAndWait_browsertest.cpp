// Reload Browser Tab and Wait for Browser Tab To Finish Loading against a
// private headless Chromium, checked against the page itself.
#include "support/ChromiumActionTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

constexpr auto imageDelay = std::chrono::milliseconds(2500);

class ReloadAndWaitBrowserTest : public ChromiumActionTest<> {
protected:
    static void SetUpTestSuite() {
        ChromiumActionTest::SetUpTestSuite();
        pages->setPage("/plain", {.body = "<title>Plain</title><p>page</p>"});
        pages->setPage("/late", {.body = "<title>Late</title><p>page</p>", .delay = std::chrono::milliseconds(1000)});
        // The document is parsed at once, its image arrives late: the page
        // stays interactive until then.
        pages->setPage("/slow", {.body = "<title>Slow</title><img src='/slow.png'>"});
        pages->setPage("/slow.png", {.body = "not an image", .contentType = "image/png", .delay = imageDelay});
    }

    // The tab named together with its browser.
    std::expected<IntentResult, ActionFailure> run(const std::string& action, const BrowserTabEntity& tab,
                                                   json parameters = json::object()) {
        parameters["targetContext"] = entityJSON(chromium);
        return ChromiumActionTest::run(action, tab, std::move(parameters));
    }
};

std::string shown(const std::multiset<ScriptedChromium::PageTab>& tabs) {
    std::string text;
    for (const auto& [title, url] : tabs) text += "\n  \"" + title + "\" " + url;
    return text;
}

} // namespace

// A fast server replaces the page before the run first looks for its
// result, a slow one after: either way the page is reloaded and the action
// succeeds.
TEST_F(ReloadAndWaitBrowserTest, ReloadReplacesThePage) {
    for (const auto& [path, title] : {std::pair{"/plain", "Plain"}, std::pair{"/late", "Late"}}) {
        SCOPED_TRACE(path);
        const auto tab = openPage(path, title);
        ASSERT_EQ(pageValue(tab, "window.reloadMark = 'before'; window.reloadMark"), "before");
        env.pauses.clear();

        const auto outcome = run("QxNv_Release_ReloadTab", tab, {{"pauseAfterSucessInSeconds", "0.5"}});

        ASSERT_TRUE(outcome) << toJSON(outcome.error());
        EXPECT_FALSE(outcome->value());
        EXPECT_EQ(env.pauses, std::vector<double>{0.5});
        // The reloaded document arrives on the server's time; until it has
        // replaced the old one (and set its title) the page answers as before
        // or not at all.
        EXPECT_TRUE(eventually([&] {
            const auto mark = harness->evaluate(tab.id(), "typeof window.reloadMark");
            return mark && *mark == "undefined";
        })) << "the page was not reloaded";
        EXPECT_TRUE(eventually([&] { return harness->pageTabs().contains({title, pages->url(path)}); }))
            << "the reloaded page never showed its title; the tabs: " << shown(harness->pageTabs());
    }
}

TEST_F(ReloadAndWaitBrowserTest, WaitReturnsOnceTheSlowPageReachesTheChosenState) {
    const auto started = std::chrono::steady_clock::now();
    const auto tab = openPage("/slow", "Slow");
    // The title shows while the document may still be parsing.
    ASSERT_TRUE(eventually([&] {
        const auto state = harness->evaluate(tab.id(), "document.readyState");
        return state && *state != "loading";
    }));
    ASSERT_EQ(pageValue(tab, "document.readyState"), "interactive") << "the image came too early for this test";

    const auto interactive = run("QxNv_Release_WaitForTabToFinishLoading", tab, {{"readyState", "interactive"}});
    ASSERT_TRUE(interactive) << toJSON(interactive.error());
    EXPECT_EQ(interactive->value(), json(true));
    EXPECT_EQ(pageValue(tab, "document.readyState"), "interactive");

    const auto complete = run("QxNv_Release_WaitForTabToFinishLoading", tab, {{"readyState", "complete"}});
    ASSERT_TRUE(complete) << toJSON(complete.error());
    EXPECT_EQ(complete->value(), json(true));
    EXPECT_GE(std::chrono::steady_clock::now() - started, imageDelay);
    EXPECT_EQ(pageValue(tab, "document.readyState"), "complete");
    EXPECT_TRUE(env.pauses.empty());
}
