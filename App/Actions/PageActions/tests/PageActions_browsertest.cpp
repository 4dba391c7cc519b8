// The page actions run whole against a private headless Chromium: their
// scripts composed with the shipped template, family library and page
// library, run by the interpreter, and checked against the page itself.
#include "support/ChromiumActionTest.h"

#include <gmock/gmock.h>
#include <cmath>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

class PageActionsBrowserTest : public ChromiumActionTest<> {
protected:
    static void SetUpTestSuite() {
        ChromiumActionTest::SetUpTestSuite();
        pages->setPage("/button", {.body = "<title>Button</title>"
                                           "<button id=go onclick=\"document.title = 'Clicked ' + event.isTrusted\">Go</button>"});
        pages->setPage("/tall", {.body = "<title>Tall</title><body style='margin:0'>"
                                         "<div style='height:4000px'></div>"
                                         "<p id=target style='height:20px;margin:0'>Target</p>"
                                         "<div style='height:4000px'></div>"});
        pages->setPage("/links", {.body = "<title>Links</title>"
                                          "<a>Next page</a>"
                                          "<a href='#elsewhere'>next page</a>"
                                          "<a href='#elsewhere'>Next page, again</a>"
                                          "<a href='#chapter-2'>  Next page \n</a>"
                                          "<ul><li>one</li><li>two</li><li>three</li></ul>"});
    }
};

} // namespace

TEST_F(PageActionsBrowserTest, ClickAnElementScrollToAnElementAndScrollThePage) {
    const auto button = openPage("/button", "Button");
    ASSERT_TRUE(run("QxNv_Release_ClickElement", button, {{"cssSelector", "#go"}}));
    EXPECT_EQ(pageValue(button, "document.title"), "Clicked false");

    const auto tall = openPage("/tall", "Tall");
    ASSERT_TRUE(run("QxNv_Release_ScrollToElement", tall, {{"cssSelector", "#target"}}));
    // Centred: the middle of the element sits in the middle of the view.
    EXPECT_LE(std::abs(pageValue(tall, "document.getElementById('target').getBoundingClientRect().top + 10 - "
                                       "innerHeight / 2")
                           .get<double>()),
              1.0);

    struct Step {
        const char* mode;
        int pixels;
        int scrollY;
    };
    for (const auto& step : {Step{"upTo", 1000, 1000}, Step{"upBy", 250, 1250}, Step{"downBy", 50, 1200},
                             Step{"upTo", 0, 0}, Step{"downBy", 100, 0}}) {
        SCOPED_TRACE(std::string(step.mode) + " " + std::to_string(step.pixels));
        ASSERT_TRUE(run("QxNv_Release_ScrollPage", tall, {{"mode", step.mode}, {"pixels", step.pixels}}));
        EXPECT_EQ(pageValue(tall, "window.scrollY"), step.scrollY);
    }
}

TEST_F(PageActionsBrowserTest, ClickALinkByItsText) {
    const auto links = openPage("/links", "Links");

    const auto missing = run("QxNv_Release_ClickLink", links, {{"label", "NEXT"}, {"linkSelection", "labelContaining"}});
    ASSERT_TRUE(missing) << toJSON(missing.error());
    EXPECT_EQ(missing->value(), json(false));

    // Only the anchor with an href whose trimmed text is exactly the link text.
    // It leads within the page: a link to another page may replace the page
    // before the run has read that it clicked.
    const auto clicked = run("QxNv_Release_ClickLink", links, {{"label", " Next page"}, {"linkSelection", "labelExact"}});
    ASSERT_TRUE(clicked) << toJSON(clicked.error());
    EXPECT_EQ(clicked->value(), json(true));
    EXPECT_EQ(pageValue(links, "location.hash"), "#chapter-2");
}

TEST_F(PageActionsBrowserTest, RunJavascriptAnswersTextsAndAThrownErrorsText) {
    const auto links = openPage("/links", "Links");

    const auto items = run("QxNv_Release_RunJavascriptInTab", links,
                           {{"jsCode", "return [...document.querySelectorAll('li')].map(li => li.textContent)"}});
    ASSERT_TRUE(items) << toJSON(items.error());
    EXPECT_EQ(items->value(), json::array({"one", "two", "three"}));

    const auto thrown = run("QxNv_Release_RunJavascriptInTab", links, {{"jsCode", "throw new TypeError('no ' + 'luck')"}});
    ASSERT_TRUE(thrown) << toJSON(thrown.error());
    EXPECT_EQ(thrown->value(), json::array({"TypeError: no luck"}));

    const auto nothing = run("QxNv_Release_RunJavascriptInTab", links, {{"jsCode", "document.title = 'Ran'"}});
    ASSERT_TRUE(nothing) << toJSON(nothing.error());
    EXPECT_EQ(nothing->value(), json::array());
    EXPECT_EQ(pageValue(links, "document.title"), "Ran");
}

// What the page runs passes the check; a real syntax error is refused with
// the engine's text before anything reaches the page.
TEST_F(PageActionsBrowserTest, RunJavascriptRunsWhatThePageAcceptsAndRefusesRealSyntaxErrors) {
    const auto links = openPage("/links", "Links");
    struct Case {
        const char* code;
        json answer;
    };
    for (const auto& c : {Case{"await 0; return 2", json::array({"2"})},
                          Case{"return await Promise.resolve(7)", json::array({"7"})},
                          Case{"return 1 // one", json::array({"1"})},
                          Case{"return Promise.reject(new RangeError('no way'))", json::array({"RangeError: no way"})}}) {
        const auto outcome = run("QxNv_Release_RunJavascriptInTab", links, {{"jsCode", c.code}});
        ASSERT_TRUE(outcome) << c.code << ": " << toJSON(outcome.error());
        EXPECT_EQ(outcome->value(), c.answer) << c.code;
    }

    const auto refused = run("QxNv_Release_RunJavascriptInTab", links, {{"jsCode", "document.title = 'Ran'; return [1, 2"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(toJSON(refused.error()).value("code", json()), json("syntaxException")) << toJSON(refused.error()).dump();
    EXPECT_THAT(toJSON(refused.error()).value("message", ""), ::testing::HasSubstr("SyntaxError: Unexpected token '}'"));
    EXPECT_EQ(pageValue(links, "document.title"), "Links");
}

// JavaScript that outlasts the action's wait says so, naming neither the
// browser nor the application as the cause.
TEST_F(PageActionsBrowserTest, RunJavascriptThatNeverFinishesTimesOut) {
    const auto links = openPage("/links", "Links");
    const auto outcome = run("QxNv_Release_RunJavascriptInTab", links, {{"jsCode", "await new Promise(() => {})"}});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(toJSON(outcome.error()).value("code", json()), json("javascriptTimedOut")) << toJSON(outcome.error()).dump();
}
