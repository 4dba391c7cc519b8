// Run AppleScript against a private headless Chromium: the user's lines see
// the real browser, checked against the browser's own view.
#include "support/ChromiumActionTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

class BrowserActionsBrowserTest : public ChromiumActionTest<> {
protected:
    // The base suite setup runs first so that pages is ready. The page is added once and serves
    // every test of the suite.
    static void SetUpTestSuite() {
        ChromiumActionTest::SetUpTestSuite();
        // The title holds double quotes that the returned JSON must escape, and the one paragraph
        // gives the page text "page" checked below.
        pages->setPage("/quoted", {.body = "<title>Say \"hello\"</title><p>page</p>"});
    }
};

} // namespace

TEST_F(BrowserActionsBrowserTest, RunAppleScriptAnswersReturnValueAsJSONFromTheBrowser) {
    const std::string url = pages->url("/quoted");
    // openPage answers the new tab's id, and an empty id means no tab opened, so the test stops
    // there.
    const std::string tab = harness->openPage(url, "Say \"hello\"");
    ASSERT_FALSE(tab.empty());

    // The script collects a {title, URL} pair for every tab, then appends the opened tab's text
    // content through a library handler. The last element is therefore the page text, and every
    // earlier one is a tab.
    const auto outcome = env.run("QxNv_Release_RunAppleScript",
                                 {{"targetContext", entityJSON(chromium)},
                                  {"script", "-- every page tab, with the handlers of the library\n"
                                             "set RETURN_VALUE to {}\n"
                                             "repeat with w in windows\n"
                                             "  repeat with t in tabs of w\n"
                                             "    set end of RETURN_VALUE to {title of t, URL of t}\n"
                                             "  end repeat\n"
                                             "end repeat\n"
                                             "set tabData to my makeDetailedBrowserTabDataForID(\"" + tab + "\")\n"
                                             "set end of RETURN_VALUE to textContent of tabData"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    ASSERT_TRUE(outcome->value() && outcome->value()->is_string());
    const auto returned = json::parse(outcome->value()->get<std::string>());
    ASSERT_TRUE(returned.is_array()) << returned.dump();
    ASSERT_FALSE(returned.empty());
    // Only the paragraph's text comes back as the page's text content.
    EXPECT_EQ(returned.back(), "page");
    // A multiset keeps two tabs with equal title and URL apart, and the check does not depend on
    // the order in which windows and tabs are listed.
    std::multiset<ScriptedChromium::PageTab> seen;
    // i + 1 < size skips the last element, which is the text content and not a tab.
    for (std::size_t i = 0; i + 1 < returned.size(); ++i) seen.insert({returned[i].at(0).get<std::string>(), returned[i].at(1).get<std::string>()});
    // Every tab the browser itself reports must appear, no more and no fewer.
    EXPECT_EQ(seen, harness->pageTabs());
    EXPECT_TRUE(seen.contains({"Say \"hello\"", url}));
}

// The script's value comes back as the script made it: its texts keep their
// lines, indentation and dashes, and any value the reply can carry is
// written, the text "null" as a text and the null constant as JSON null.
TEST_F(BrowserActionsBrowserTest, RunAppleScriptAnswersTheValueAsTheScriptMadeIt) {
    struct Case {
        std::string script;
        json expected;
    };
    // Texts with newlines, leading dashes or template-like markers must survive as written.
    // AppleScript null and the text "null" must stay distinct at any depth.
    const std::vector<Case> cases{
        {"set RETURN_VALUE to \"line one\n    indented\n-- dashes line\nlast\"", "line one\n    indented\n-- dashes line\nlast"},
        {"  set RETURN_VALUE to \"Work\n--\"", "Work\n--"},
        {"set RETURN_VALUE to \"on __MAIN_HANDLER_NAME__() __APPLESCRIPT__ return success(1)\"",
         "on __MAIN_HANDLER_NAME__() __APPLESCRIPT__ return success(1)"},
        {"set RETURN_VALUE to {a: {null, 1}}", json{{"a", json::array({nullptr, 1})}}},
        {"set RETURN_VALUE to {a: {\"null\"}}", json{{"a", json::array({"null"})}}},
        {"set RETURN_VALUE to {\"null\", null, {b: null, c: {{d: null}}}}",
         json::array({"null", nullptr, json{{"b", nullptr}, {"c", json::array({json{{"d", nullptr}}})}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const auto outcome =
            env.run("QxNv_Release_RunAppleScript", {{"targetContext", entityJSON(chromium)}, {"script", c.script}});
        ASSERT_TRUE(outcome) << toJSON(outcome.error());
        ASSERT_TRUE(outcome->value() && outcome->value()->is_string());
        // The returnValue is JSON text carried inside a string, so it is parsed before comparing.
        EXPECT_EQ(json::parse(outcome->value()->get<std::string>()), c.expected);
    }
}

// A statement this host does not run is a syntax error that names it and
// its line, not a missing browser or a bare "Malformed script".
TEST_F(BrowserActionsBrowserTest, RunAppleScriptNamesAStatementItCannotRun) {
    struct Case {
        std::string block;
        std::string named;
    };
    // Each block is a statement this host cannot run. The expected name is written in curly
    // quotes, as the message writes it.
    const std::vector<Case> cases{
        {"considering case\nset RETURN_VALUE to 2\nend considering", "“considering”"},
        {"  ignoring white space\nend ignoring", "“ignoring”"},
        {"using terms from application \"Finder\"\nend using terms from", "“using terms”"},
        {"with timeout of 5 seconds\nend timeout", "“with timeout”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        const auto outcome = env.run("QxNv_Release_RunAppleScript",
                                     {{"targetContext", entityJSON(chromium)},
                                      {"script", "-- first a value\n\nset RETURN_VALUE to 1\n" + c.block}});
        ASSERT_FALSE(outcome);
        const json error = toJSON(outcome.error());
        EXPECT_EQ(error.value("code", ""), "scriptError") << error.dump();
        const std::string message = error.value("message", "");
        EXPECT_THAT(message, ::testing::HasSubstr(c.named));
        EXPECT_THAT(message, ::testing::HasSubstr("(line 4)"));
    }
}
