// The page actions against a scripted script host: the JavaScript each sends,
// their checks, and what they make of the page's answer.
#include "PageActions/QxNv_Release_ClickLink.h"
#include "PageActions/QxNv_Release_ScrollPage.h"
#include "PageActions/SelectorPageActions.h"
#include "support/ActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Builds a completion whose third element carries the page's texts as dumped JSON text, with an
// empty second member.
ScriptCompletion success(const json& texts) { return {json::array({true, "124.0", texts.dump()}), std::nullopt}; }

// Each helper below builds a fresh action, sets only the fields it takes, and returns the composed
// JavaScript without running anything.
std::string clickElement(const std::string& selector) {
    QxNv_Release_ClickElement action;
    action.cssSelector.set(selector);
    return action.javascriptText();
}

std::string scrollToElement(const std::string& selector) {
    QxNv_Release_ScrollToElement action;
    action.cssSelector.set(selector);
    return action.javascriptText();
}

std::string clickLink(const std::string& label, ClickLink_LinkSelectionOption selection) {
    QxNv_Release_ClickLink action;
    action.label.set(label);
    action.linkSelection.set(selection);
    return action.javascriptText();
}

std::string scrollPage(ScrollPage_Mode mode, std::int64_t pixels) {
    QxNv_Release_ScrollPage action;
    action.mode.set(mode);
    action.pixels.set(pixels);
    return action.javascriptText();
}

// Holds only a targetContext for the chrome entity, with no tabSelection. Tests merge it into
// their parameters when no particular tab matters.
const json frontOfChrome = {{"targetContext", entityJSON(chrome)}};

} // namespace

TEST(PageActions, EachActionsJavascript) {
    using enum ScrollPage_Mode;
    struct Case {
        const char* label;
        std::function<std::string()> javascript;
        std::string expected;
    };
    // Selectors and link texts go unchanged into String.raw template literals, surrounding spaces
    // included. A backtick is spliced in as ${"`"} so that it cannot close the literal.
    const std::vector<Case> cases{
        {"Click Element, selector untrimmed", [] { return clickElement(" #menu > li:nth-child(2) a "); },
         "return [\n  clickPageElement(String.raw` #menu > li:nth-child(2) a `)\n]"},
        {"Scroll To Element", [] { return scrollToElement("footer [data-id='x']"); },
         "return [\n  scrollToPageElement(String.raw`footer [data-id='x']`)\n]"},
        {"Click Link, exact", [] { return clickLink(" Sign in ", ClickLink_LinkSelectionOption::labelExact); },
         "return [\n  clickLinkLabelled(\n    String.raw` Sign in `,\n    true\n  )\n]"},
        {"Click Link, containing", [] { return clickLink("board", ClickLink_LinkSelectionOption::labelContaining); },
         "return [\n  clickLinkLabelled(\n    String.raw`board`,\n    false\n  )\n]"},
        {"Click Link, backtick", [] { return clickLink("a`b", ClickLink_LinkSelectionOption::labelExact); },
         "return [\n  clickLinkLabelled(\n    String.raw`a${\"`\"}b`,\n    true\n  )\n]"},
        {"up to", [] { return scrollPage(upTo, 0); }, "window.scroll({ top: 0 })"},
        {"left to", [] { return scrollPage(leftTo, 300); }, "window.scroll({ left: 300 })"},
        {"up by", [] { return scrollPage(upBy, 250); }, "window.scrollBy({ top: 250 })"},
        {"down by", [] { return scrollPage(downBy, 250); }, "window.scrollBy({ top: -250 })"},
        {"down by nothing", [] { return scrollPage(downBy, 0); }, "window.scrollBy({ top: 0 })"},
        {"left by", [] { return scrollPage(leftBy, 40); }, "window.scrollBy({ left: 40 })"},
        {"right by", [] { return scrollPage(rightBy, 40); }, "window.scrollBy({ left: -40 })"},
        {"right by the least integer", [] { return scrollPage(rightBy, std::numeric_limits<std::int64_t>::min()); },
         "window.scrollBy({ left: 9223372036854775808 })"},
        {"defaults",
         [] {
             QxNv_Release_ScrollPage action;
             // With every parameter at its default, ScrollPage composes the same text as downBy 0.
             for (auto* parameter : action.parameters()) parameter->applyDefault();
             return action.javascriptText();
         }, "window.scrollBy({ top: 0 })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.javascript(), c.expected);
    }
}

TEST(PageActions, TheRunSendsTheJavascriptToTheChosenTabOfTheTabsBrowser) {
    ActionEnvironment env;
    env.enqueueSuccess(json::array({"true"}));

    // The targetContext names chrome, but the chosen tab belongs to brave. The script must address
    // the Brave bundle id and tab B7, so the tab's browser decides.
    const auto outcome = env.run("QxNv_Release_ClickElement", {{"targetContext", entityJSON(chrome)},
                                                               {"tabSelection", "specificTab"},
                                                               {"targetTab", entityJSON(tabEntity(brave, "B7"))},
                                                               {"cssSelector", "a.next"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    ASSERT_EQ(env.host->calls().size(), 1u);
    const auto& call = env.host->calls()[0];
    EXPECT_THAT(call.scriptText, HasSubstr("tell application id \"com.brave.browser\""));
    EXPECT_THAT(call.scriptText, HasSubstr("set tabID to \"B7\"\n"));
    // Nothing is passed as script arguments; the bundle id and tab id are written into the script
    // text itself.
    EXPECT_THAT(call.arguments, IsEmpty());
    // Polled six times, 0.2 seconds apart.
    EXPECT_THAT(call.scriptText, HasSubstr("repeat 6 times"));
    EXPECT_TRUE(env.shutdown->isActivationRequested());
}

TEST(PageActions, AMissingTextOrTabIsAskedForBeforeAnythingRuns) {
    struct Case {
        const char* label;
        std::string action;
        json parameters;
        std::string parameter;
        std::string dialog;
    };
    // This asks for specificTab but gives no targetTab, so the tab is missing in every case built
    // from it.
    const json specific = {{"targetContext", entityJSON(chrome)}, {"tabSelection", "specificTab"}};
    auto with = [](json parameters, const char* key, const char* value) {
        parameters[key] = value;
        return parameters;
    };
    // A text made only of whitespace, such as " \n\t", counts as missing. The second case shows
    // that a blank selector is asked for before a missing tab.
    const std::vector<Case> cases{
        {"Click Element, blank selector", "QxNv_Release_ClickElement", with(frontOfChrome, "cssSelector", " \n\t"),
         "cssSelector", "Please specify the CSS selector"},
        {"Scroll To Element, blank selector before a missing tab", "QxNv_Release_ScrollToElement",
         with(specific, "cssSelector", "\n"), "cssSelector", "Please specify the CSS selector"},
        {"Scroll To Element, no tab", "QxNv_Release_ScrollToElement", with(specific, "cssSelector", "p"), "targetTab",
         "Please provide the target tab"},
        {"Click Link, blank text", "QxNv_Release_ClickLink", with(frontOfChrome, "label", "   "), "label",
         "What's the link text?"},
        {"Click Link, no tab", "QxNv_Release_ClickLink", with(specific, "label", "Home"), "targetTab",
         "Please provide the target tab"},
        {"Scroll By/To, no tab", "QxNv_Release_ScrollPage", specific, "targetTab", "Please provide the target tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectAsksBeforeRunning(c.action, c.parameters, c.parameter, c.dialog);
    }
}

TEST(PageActions, ElementAndScrollActionsSucceedAndPauseWhateverThePageAnswered) {
    struct Case {
        std::string action;
        json parameters;
    };
    const std::vector<Case> cases{
        {"QxNv_Release_ClickElement", {{"cssSelector", "#none"}}},
        {"QxNv_Release_ScrollToElement", {{"cssSelector", "p["}}},
        {"QxNv_Release_ScrollPage", {{"mode", "downBy"}, {"pixels", 250}}},
    };
    for (const auto& c : cases) {
        // None of these answers is the text "true". A false, a selector error text and another
        // string must all give success with a false value and still pause 1.5 seconds.
        for (const json& answer : {json::array({"false"}), json::array({"SyntaxError: 'p[' is not a valid selector"}),
                                   json::array({"res01HV0000000000000000000000"})}) {
            SCOPED_TRACE(c.action + " " + answer.dump());
            ActionEnvironment env;
            env.enqueueSuccess(answer);
            json parameters = c.parameters;
            parameters.update(frontOfChrome);
            // The pause is given as the text "1.5" and is recorded as the number 1.5.
            parameters["pauseAfterSucessInSeconds"] = "1.5";

            const auto outcome = env.run(c.action, parameters);

            ASSERT_TRUE(outcome) << toJSON(outcome.error());
            EXPECT_FALSE(outcome->value());
            EXPECT_THAT(env.pauses, ElementsAre(1.5));
        }
    }
}

TEST(PageActions, AnEmptyAnswerOrAFailedRunEndsWithoutAPause) {
    struct Case {
        const char* label;
        std::function<void(ActionEnvironment&)> reply;
        std::string code;
    };
    // An empty answer list maps to unableToParseJS. The host failure codes 2, 5 and 4 map to
    // noOpenWindows, tabNotFound and pageLoadDuringExecution. Each reply is tried against all four
    // actions.
    const std::vector<Case> replies{
        {"empty list", [](ActionEnvironment& env) { env.enqueueSuccess(json::array()); }, "unableToParseJS"},
        {"no window", [](ActionEnvironment& env) { env.enqueueFailureCode(2); }, "noOpenWindows"},
        {"tab gone", [](ActionEnvironment& env) { env.enqueueFailureCode(5); }, "tabNotFound"},
        {"page replaced", [](ActionEnvironment& env) { env.enqueueFailureCode(4); }, "pageLoadDuringExecution"},
    };
    const std::vector<std::pair<std::string, json>> actions{
        {"QxNv_Release_ClickElement", {{"cssSelector", "a"}}},
        {"QxNv_Release_ScrollToElement", {{"cssSelector", "a"}}},
        {"QxNv_Release_ClickLink", {{"label", "a"}}},
        {"QxNv_Release_ScrollPage", json::object()},
    };
    for (const auto& [action, parameters] : actions) {
        for (const auto& reply : replies) {
            SCOPED_TRACE(action + ", " + reply.label);
            ActionEnvironment env;
            reply.reply(env);
            json all = parameters;
            all.update(frontOfChrome);
            // A pause is requested here so that the empty pauses list shows a failure skips it,
            // rather than the pause being absent by default.
            all["pauseAfterSucessInSeconds"] = "2.0";

            const auto outcome = env.run(action, all);
            const auto* error = actionErrorOf(outcome);

            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, reply.code);
            EXPECT_THAT(env.pauses, IsEmpty());
        }
    }
}

TEST(PageActions, ClickLinkAnswersWhetherALinkWasClickedAndPausesOnlyThen) {
    struct Case {
        json answer;
        bool clicked;
    };
    // Only the answer "true" counts as clicked. An error text from the page is read as false, not
    // as a failure.
    const std::vector<Case> cases{
        {json::array({"true"}), true},
        {json::array({"false"}), false},
        {json::array({"SyntaxError: unexpected token"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        ActionEnvironment env;
        env.enqueueSuccess(c.answer);

        const auto outcome = env.run("QxNv_Release_ClickLink", {{"targetContext", entityJSON(chrome)},
                                                                {"label", "Dashboard"},
                                                                {"pauseAfterSucessInSeconds", "1.0"}});

        ASSERT_TRUE(outcome) << toJSON(outcome.error());
        EXPECT_EQ(outcome->value(), json(c.clicked));
        // The one-second pause happens only after a click; otherwise no pause is recorded.
        EXPECT_EQ(env.pauses, c.clicked ? std::vector<double>{1.0} : std::vector<double>{});
    }
}

TEST(PageActions, TheSentJavascriptFileHoldsTheActionsTextAsComposed) {
    ActionEnvironment env;
    std::string sent;
    // The responder records the JavaScript file taken from the call and answers as if a link were
    // clicked.
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        sent = javascriptFileOf(call);
        return success(json::array({"true"}));
    });

    ASSERT_TRUE(env.run("QxNv_Release_ClickLink",
                        {{"targetContext", entityJSON(chrome)}, {"label", "Next ${page}"}, {"linkSelection", "labelContaining"}}));

    // The ${ in the label is spliced in as ${"${"}, so String.raw keeps it literal. The composed
    // text lands in the file after four spaces of indent, which applies to its first line only.
    EXPECT_THAT(sent, HasSubstr("\n    return [\n  clickLinkLabelled(\n    String.raw`Next ${\"${\"}page}`,\n    false\n  )\n]\n"));
}
