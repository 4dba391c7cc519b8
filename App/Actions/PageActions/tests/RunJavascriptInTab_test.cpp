// Run JavaScript against a scripted script host: the syntax check before
// anything runs, the code sent as entered, and the texts it answers.
#include "support/ActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Finds the first `? ["` in the generated script and answers the text after it up to the next
// double quote. For `x ? ["resQ"] : y` it starts 4 characters past the match and answers `resQ`,
// the text the script answers when the code returned nothing.
std::string emptyReturnMarkerOf(const std::string& source) {
    const auto start = source.find("? [\"") + 4;
    return source.substr(start, source.find('"', start) - start);
}

// The action's input with the Chrome entity as browser and the code; the tab choice stays at its
// default, the front tab.
json run(const std::string& code) { return {{"targetContext", entityJSON(chrome)}, {"jsCode", code}}; }

} // namespace

// A refused run must neither reach the script host nor re-arm the delayed shutdown, since the
// refusal comes before `startActionRunner`.
TEST(RunJavascriptInTab, CodeThatDoesNotParseAsThePageRunsItFailsBeforeAnythingRuns) {
    // The four snippets are: an array never closed, `await` with nothing after it, braces in
    // reverse and a comment never closed. A fresh environment per snippet keeps host calls and
    // shutdown state from carrying over.
    for (const std::string code : {"return [1, 2", "const a = await; return a", "}{", "return 1 /* never closed"}) {
        SCOPED_TRACE(code);
        ActionEnvironment env;
        const auto outcome = env.run("QxNv_Release_RunJavascriptInTab", run(code));
        ASSERT_FALSE(outcome);
        const auto* error = std::get_if<ActionError>(&outcome.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type, "JavascriptError");
        EXPECT_EQ(error->code, "syntaxException");
        EXPECT_THAT(error->message, StartsWith("JavaScript code could not be interpreted.\n\nSyntaxError"));
        EXPECT_TRUE(env.host->calls().empty());
        EXPECT_FALSE(env.shutdown->isActivationRequested());
    }
}

// Whitespace-only code with a specific tab but no tab must ask for the code: the blank check comes
// before both the syntax check and the tab check.
TEST(RunJavascriptInTab, BlankCodeIsAskedForBeforeTheCheckAndBeforeAMissingTab) {
    ActionEnvironment env;
    const auto outcome = env.run("QxNv_Release_RunJavascriptInTab",
                                 {{"targetContext", entityJSON(chrome)}, {"tabSelection", "specificTab"}, {"jsCode", " \n "}});
    ASSERT_FALSE(outcome);
    const auto* needs = std::get_if<NeedsValueError>(&outcome.error());
    ASSERT_NE(needs, nullptr);
    EXPECT_EQ(needs->parameter, "jsCode");
    EXPECT_EQ(needs->dialog->resolved(), "Please enter the JavaScript code you want to run.");
    EXPECT_TRUE(env.host->calls().empty());
}

TEST(RunJavascriptInTab, TheCodeGoesToThePageExactlyAsEntered) {
    ActionEnvironment env;
    std::string sent;
    // The third element of the completion is the page's answer as JSON text, here a list holding
    // "x".
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        sent = javascriptFileOf(call);
        return ScriptCompletion{json::array({true, "124.0", json::array({"x"}).dump()}), std::nullopt};
    });
    // Leading and trailing spaces, a template literal, a backslash and a line break; none may be
    // trimmed or escaped on the way.
    const std::string code = "  const s = `a\\b${1 + 1}`;\nreturn s  ";

    ASSERT_TRUE(env.run("QxNv_Release_RunJavascriptInTab", run(code)));

    // The code sits on its own line after four spaces and before the `} catch` of the wrapping
    // script, with its surrounding spaces intact.
    EXPECT_THAT(sent, HasSubstr("\n    " + code + "\n  } catch"));
}

TEST(RunJavascriptInTab, TheAnswerIsThePagesListAndNothingWhenTheCodeReturnedNothing) {
    struct Case {
        const char* label;
        std::function<json(const std::string& marker)> answer;
        std::optional<json> result;
        std::string error;
    };
    const std::vector<Case> cases{
        {"texts", [](const std::string&) { return json::array({"1", "2", "three"}); }, json::array({"1", "2", "three"}), ""},
        {"an exception's text", [](const std::string&) { return json::array({"ReferenceError: nope is not defined"}); },
         json::array({"ReferenceError: nope is not defined"}), ""},
        {"nothing returned", [](const std::string& marker) { return json::array({marker}); }, json::array(), ""},
        {"the marker not first", [](const std::string& marker) { return json::array({"a", marker}); },
         json::array({"a", "*"}), ""},
        {"an empty list", [](const std::string&) { return json::array(); }, std::nullopt, "unableToParseJS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        std::string marker;
        env.host->setResponder([&](const FakeScriptHost::Call& call) {
            // The marker is read from the file each run sent, so the expectation holds whatever
            // marker the script carries.
            marker = emptyReturnMarkerOf(javascriptFileOf(call));
            return ScriptCompletion{json::array({true, "124.0", c.answer(marker).dump()}), std::nullopt};
        });

        const auto outcome = env.run("QxNv_Release_RunJavascriptInTab", run("return 1"));

        if (!c.result) {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(std::get<ActionError>(outcome.error()).code, c.error);
            continue;
        }
        ASSERT_TRUE(outcome) << toJSON(outcome.error());
        json expected = *c.result;
        // Puts the marker of this run in place of each "*" placeholder.
        for (auto& element : expected)
            if (element == "*") element = marker;
        EXPECT_EQ(outcome->value(), expected);
        EXPECT_TRUE(marker.starts_with("res")) << marker;
    }
}

// `return` alone passes the syntax check and answers the marker, giving an empty list. The default
// of no pause records no wait, and a run that gets past its checks re-arms the shutdown.
TEST(RunJavascriptInTab, ALoneReturnPassesTheCheckAndRunsWithoutAPause) {
    ActionEnvironment env;
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        return ScriptCompletion{
            json::array({true, "124.0", json::array({emptyReturnMarkerOf(javascriptFileOf(call))}).dump()}), std::nullopt};
    });

    const auto outcome = env.run("QxNv_Release_RunJavascriptInTab", run("return"));

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(outcome->value(), json::array());
    EXPECT_TRUE(env.pauses.empty());
    EXPECT_TRUE(env.shutdown->isActivationRequested());
}
