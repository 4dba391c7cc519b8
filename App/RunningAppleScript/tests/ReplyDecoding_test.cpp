/*
 * Checks how a script run's reply, a list of success flag, browser version and payload, is
 * decoded. A success decodes into each typed result, a failure code maps to an error case, and a
 * short reply gives a malformed-result error. It also checks which versions are stored and what
 * the diagnostics log. Runs go through a RunEnvironment whose host answers queued replies, while
 * parseScriptResult cases call the decoder directly. Cases that check logs or stored versions make
 * their own RunEnvironment and read only its lines and versions.
 */
#include "RunningAppleScript/Scriptacular.h"

#include "support/InstalledBrowsers.h"
#include "support/RunEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

namespace {

// Builds the three-item reply. The payload is JSON text on success and a failure code otherwise,
// and the version defaults to "124.0".
json reply(bool success, json payload, json version = "124.0") {
    return json::array({success, std::move(version), std::move(payload)});
}

const std::string tabJSON = R"({"tabID":"7","tabTitle":"Example","tabURL":"https://example.com/"})";
// One window whose active tab and single listed tab are both the tabJSON record.
const std::string windowJSON = R"({"activeTab":)" + tabJSON +
                               R"(,"activeTabIndex":1,"windowID":"3","windowIndex":1,"windowTitle":"Example",)"
                               R"("tabsList":[)" + tabJSON + "]}";

class ReplyDecodingTest : public ::testing::Test {
protected:
    RunEnvironment env;

    // Runs an action whose script answers the reply.
    std::shared_ptr<Scriptacular> answering(const json& answer) {
        env.host->enqueueReply(answer);
        return Scriptacular::create("return success(1)", {}, "", chrome, false);
    }
};

// Each runReturning method parses the payload text as JSON into its own type. Strings stay text,
// including "true" and "". The playground returnValue stays the text "[1,2]".
TEST_F(ReplyDecodingTest, SuccessDecodesIntoEachRunsType) {
    auto text = answering(reply(true, "\"com.google.chrome\""))->runReturningString();
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "com.google.chrome");

    auto flag = answering(reply(true, "true"))->runReturningBool();
    ASSERT_TRUE(flag) << flag.error();
    EXPECT_TRUE(*flag);

    auto strings = answering(reply(true, R"(["1","true",""])"))->runReturningStrings();
    ASSERT_TRUE(strings) << strings.error();
    EXPECT_THAT(*strings, ElementsAre("1", "true", ""));

    auto tab = answering(reply(true, tabJSON))->runReturningTabData();
    ASSERT_TRUE(tab) << tab.error();
    EXPECT_EQ(tab->tabID, "7");
    EXPECT_EQ(tab->tabURL, "https://example.com/");

    auto tabs = answering(reply(true, "[" + tabJSON + "," + tabJSON + "]"))->runReturningTabDataList();
    ASSERT_TRUE(tabs) << tabs.error();
    EXPECT_EQ(tabs->size(), 2u);

    auto window = answering(reply(true, windowJSON))->runReturningWindowData();
    ASSERT_TRUE(window) << window.error();
    EXPECT_EQ(window->windowID, "3");
    EXPECT_EQ(window->tabsList.size(), 1u);

    auto windows = answering(reply(true, "[" + windowJSON + "]"))->runReturningWindowDataList();
    ASSERT_TRUE(windows) << windows.error();
    EXPECT_EQ(windows->at(0).activeTab.tabTitle, "Example");

    auto playground = answering(reply(true, R"({"returnValue":"[1,2]"})"))->runReturningPlaygroundData();
    ASSERT_TRUE(playground) << playground.error();
    EXPECT_EQ(playground->returnValue, "[1,2]");

    // Successful decodes report nothing.
    EXPECT_THAT(env.reportedErrors(), IsEmpty());
}

TEST_F(ReplyDecodingTest, EmptyListsDecodeAndNullDoesNotMakeARecord) {
    EXPECT_THAT(answering(reply(true, "[]"))->runReturningStrings().value(), IsEmpty());
    EXPECT_THAT(answering(reply(true, "[]"))->runReturningTabDataList().value(), IsEmpty());
    EXPECT_THAT(answering(reply(true, "[]"))->runReturningWindowDataList().value(), IsEmpty());

    // null, a tab record missing its other keys, the text "true" where a bool is wanted, a number
    // in a string list and text that is not JSON each fail the same way.
    const auto failures = {
        answering(reply(true, "null"))->runReturningTabData().error(),
        answering(reply(true, R"({"tabID":"7"})"))->runReturningTabData().error(),
        answering(reply(true, "\"true\""))->runReturningBool().error(),
        answering(reply(true, "[1]"))->runReturningStrings().error(),
        answering(reply(true, "<html>"))->runReturningString().error(),
    };
    for (const auto& error : failures) EXPECT_EQ(error, ScriptRunError(StringError::unableToDecodeJSON));
    // Each failure writes the decoder's line; none is reported.
    EXPECT_EQ(env.jsonFailureLines().size(), failures.size());
    EXPECT_THAT(env.reportedErrors(), IsEmpty());
}

// Codes 0 to 5, 7 and 8 map to named cases. Code 6, codes above 8, negative codes, codes wider
// than 32 bits and null all give unknownError.
TEST_F(ReplyDecodingTest, FailureCodesMapToTheirCases) {
    struct Case {
        json code;
        AppleScriptRuntimeError expected;
    };
    const std::vector<Case> cases{
        {0, AppleScriptRuntimeError::frontAppIsNotABrowser},
        {1, AppleScriptRuntimeError::missingReturnValue},
        {2, AppleScriptRuntimeError::noOpenWindows},
        {3, AppleScriptRuntimeError::pageElementNotFound},
        {4, AppleScriptRuntimeError::pageLoadDuringExecution},
        {5, AppleScriptRuntimeError::tabNotFound},
        {6, AppleScriptRuntimeError::unknownError},
        {7, AppleScriptRuntimeError::windowNotFound},
        {8, AppleScriptRuntimeError::javascriptTimedOut},
        {9, AppleScriptRuntimeError::unknownError},
        {99, AppleScriptRuntimeError::unknownError},
        {-1, AppleScriptRuntimeError::unknownError},
        {4294967301LL, AppleScriptRuntimeError::unknownError}, // 5 beyond 32 bits
        {nullptr, AppleScriptRuntimeError::unknownError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.dump());
        const auto result = Scriptacular::parseScriptResult(reply(false, c.code), chrome);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.expected);
    }
    EXPECT_THAT(env.reportedErrors(), IsEmpty());
}

// Under three items the log gives the count, and a reply that is not a list counts as 0. Two items
// are logged by kind, texts by byte count ("124.0" is 5 bytes). On a success, a third item that is
// not text is also malformed. Each case gives malformedScriptResult and reports nothing.
TEST_F(ReplyDecodingTest, ShortRepliesAreMalformed) {
    struct Case {
        json reply;
        std::string line;
    };
    const std::vector<Case> cases{
        {"just text", "🔴 resultEventDescriptor.numberOfItems: 0"},
        {json::array(), "🔴 resultEventDescriptor.numberOfItems: 0"},
        {json::array({true}), "🔴 resultEventDescriptor.numberOfItems: 1"},
        {json::array({true, "124.0"}), "🔴 Malformed script result: list of 2 items: true, text of 5 bytes"},
        // A success whose payload has no text cannot be decoded.
        {json::array({true, "124.0", json::array({"a"})}),
         "🔴 Malformed script result: list of 3 items: true, text of 5 bytes, list of 1 items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        RunEnvironment local;
        const auto result = Scriptacular::parseScriptResult(c.reply, chrome);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), ScriptacularError::malformedScriptResult);
        EXPECT_THAT(local.diagnostics.lines(), ElementsAre(c.line));
        EXPECT_THAT(local.reportedErrors(), IsEmpty());
    }
}

// A version is stored exactly as received, spaces included, but only when it has a non-space
// character and the reply is a success. Empty, whitespace-only and null versions store nothing,
// and so does any failure reply.
TEST_F(ReplyDecodingTest, TheVersionIsRecordedAsReceivedWhenItIsNotBlank) {
    struct Case {
        json reply;
        std::optional<std::string> stored;
    };
    const std::vector<Case> cases{
        {reply(true, "1", "124.0.6367.60"), "124.0.6367.60"},
        {reply(true, "1", " 17.4 (19618) "), " 17.4 (19618) "},
        {reply(true, "1", ""), std::nullopt},
        {reply(true, "1", " \n\t"), std::nullopt},
        {reply(true, "1", nullptr), std::nullopt},
        {reply(false, 5, "124.0"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        RunEnvironment local;
        (void)Scriptacular::parseScriptResult(c.reply, chrome);
        EXPECT_EQ(local.storedBrowserVersion("com.google.chrome"), c.stored);
    }
}

// A run against the focussed browser takes two replies. The first names the browser with a blank
// version, and the second answers the action. The version is stored under the named browser's id,
// never under ".focussed".
TEST_F(ReplyDecodingTest, ARunRecordsTheVersionForTheBrowserItRanAgainst) {
    env.host->enqueueReply(json::array({true, "", "\"com.apple.safari\""}));
    env.host->enqueueReply(reply(true, "true", "17.4"));
    auto runner = Scriptacular::create("return success(true)", {}, "", TargetContext::focussed(), false);

    ASSERT_TRUE(runner->runReturningBool());

    EXPECT_EQ(env.storedBrowserVersion("com.apple.safari"), "17.4");
    EXPECT_EQ(env.storedBrowserVersion(".focussed"), std::nullopt);
}

// Only the first three items are read; the payload comes back as its raw text, quotes included.
TEST_F(ReplyDecodingTest, ItemsBeyondTheThirdAreIgnored) {
    const auto result = Scriptacular::parseScriptResult(json::array({true, "124.0", "\"x\"", "extra", 5}), chrome);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "\"x\"");
}

// A success line names the payload's kind and its byte count, never its text; a failure line shows
// the code itself.
TEST_F(ReplyDecodingTest, LogLinesCarryThePayloadsKindAndSizeNeverItsContent) {
    const std::string payload = R"({"tabID":"7","tabTitle":"Bank","tabURL":"https://bank.example/","textContent":"password hunter2"})";
    ASSERT_TRUE(Scriptacular::parseScriptResult(reply(true, payload), chrome));
    ASSERT_FALSE(Scriptacular::parseScriptResult(reply(false, 5), chrome));

    EXPECT_THAT(env.diagnostics.lines(),
                ElementsAre("Success?: true, browser version: \"124.0\", payload: JSON object, " +
                                std::to_string(payload.size()) + " bytes",
                            "Success?: false, browser version: \"124.0\", payload: 5"));
}

} // namespace
