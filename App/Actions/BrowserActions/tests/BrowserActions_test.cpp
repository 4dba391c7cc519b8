// Get Browser Reference and Run AppleScript against a scripted script host:
// the script they send, and what they make of the reply or the failure.
#include "BrowserActions/QxNv_Release_RunAppleScript.h"
#include "support/ActionEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// A decode failure is recorded and an empty context is returned, so the comparison that follows
// also fails instead of reading a missing value.
TargetContext answeredTarget(const IntentResult& result) {
    auto target = IntentValueTraits<TargetContext>::decode(result.value().value());
    EXPECT_TRUE(target) << target.error();
    return target ? *target : TargetContext("", "");
}

// The message that every not-a-browser failure must carry, whatever caused it.
const std::string notABrowser = "The currently active app is not a supported browser";

} // namespace

TEST(GetBrowserReference, AChosenBrowserComesBackAsItIsWithoutAnyScript) {
    ActionEnvironment env;

    const auto outcome = env.run("QxNv_Release_GetBrowserReference", {{"targetContext", entityJSON(safari)}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(answeredTarget(*outcome), safari);
    // No host call at all: a chosen browser needs no detection.
    EXPECT_TRUE(env.host->calls().empty());
    // The delayed shutdown is still requested although no script ran.
    EXPECT_TRUE(env.shutdown->isActivationRequested());
}

TEST(GetBrowserReference, TheFrontmostBrowserIsResolvedToTheBrowserInFront) {
    ActionEnvironment env;
    // The single queued reply names com.brave.browser, as quoted JSON text, as the app in front.
    env.host->enqueueReply(json::array({true, "", "\"com.brave.browser\""}));

    const auto outcome = env.run("QxNv_Release_GetBrowserReference", json::object());

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(answeredTarget(*outcome), brave);
    // Exactly one host call, the detection, and no further script for the browser itself.
    ASSERT_EQ(env.host->calls().size(), 1u);
}

TEST(GetBrowserReference, NoSupportedBrowserInFrontWhateverWentWrong) {
    // An unknown app, a browser id that is not installed and a detection that failed outright must
    // all end in the same frontAppIsNotABrowser error and message.
    const std::vector<std::pair<const char*, ScriptCompletion>> cases{
        {"another application", {json::array({true, "", "\"org.gnome.gedit\""}), std::nullopt}},
        {"a browser that is not installed", {json::array({true, "", "\"com.vivaldi.vivaldi\""}), std::nullopt}},
        {"the detection failed", {std::nullopt, "System Events got an error: Access not allowed. (-1743)"}},
    };
    for (const auto& [label, completion] : cases) {
        SCOPED_TRACE(label);
        // A fresh environment per case keeps one case's queued completion from reaching the next.
        ActionEnvironment env;
        env.host->enqueue(completion);

        const auto outcome =
            env.run("QxNv_Release_GetBrowserReference", {{"targetContext", entityJSON(TargetContext::focussed())}});
        const auto* error = actionErrorOf(outcome);

        ASSERT_TRUE(error);
        EXPECT_EQ(error->type, "AppleScriptRuntimeError");
        EXPECT_EQ(error->code, "frontAppIsNotABrowser");
        EXPECT_EQ(error->message, notABrowser);
    }
}

TEST(RunAppleScript, TheUsersLinesStandUntouchedBetweenStartValueAndReply) {
    QxNv_Release_RunAppleScript action;
    // The script starts with spaces, holds escaped quotes and ends with a newline, and all of it
    // must stay as given.
    action.script.set(std::string("  -- a comment\nset RETURN_VALUE to \"a \\\"quote\\\"\"\n"));

    EXPECT_EQ(action.applescriptPayload(), "set RETURN_VALUE to {}\n"
                                           "  -- a comment\nset RETURN_VALUE to \"a \\\"quote\\\"\"\n"
                                           "\n"
                                           "return my success({returnValue: my jsonStringify(RETURN_VALUE)})");
    // An empty script still leaves a blank line between the start value and the reply.
    action.script.set(std::string());
    EXPECT_EQ(action.applescriptPayload(),
              "set RETURN_VALUE to {}\n\nreturn my success({returnValue: my jsonStringify(RETURN_VALUE)})");
}

TEST(RunAppleScript, AnswersTheReturnValueTextUnchanged) {
    ActionEnvironment env;
    // Multi-line JSON text with indentation must come back byte for byte, neither reparsed nor
    // compacted.
    const std::string returned = "[\n  \"a\",\n  \"list\"\n]";
    env.enqueueSuccess({{"returnValue", returned}});

    const auto outcome = env.run("QxNv_Release_RunAppleScript",
                                 {{"targetContext", entityJSON(brave)},
                                  {"script", "set RETURN_VALUE to {\"a\", \"list\"}\nreturn success(1)"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_EQ(outcome->value(), json(returned));
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u);
    // The payload is sent with no script arguments.
    EXPECT_TRUE(calls[0].arguments.empty());
    const auto& text = calls[0].scriptText;
    // The main handler holds the lines alone, without a window-count guard,
    // their own returns made calls of the script's handlers.
    EXPECT_THAT(text, HasSubstr("\ntell application id \"com.brave.browser\"\n"
                                "set RETURN_VALUE to {}\nset RETURN_VALUE to {\"a\", \"list\"}\nreturn my success(1)\n"
                                "return my success({returnValue: my jsonStringify(RETURN_VALUE)})\nend tell\n"));
}

TEST(RunAppleScript, EveryFailureOfTheRunIsPassedOn) {
    struct Case {
        const char* label;
        ScriptCompletion completion;
        std::string type, code;
    };
    // A false reply with code 5 becomes tabNotFound. An undefined variable is told apart from
    // other host errors as a malformed script. A bare value in place of the reply array is a
    // malformed result, and a returnValue that is not text fails JSON decoding.
    const std::vector<Case> cases{
        {"a failure code of the user's lines", {json::array({false, "124.0", 5}), std::nullopt},
         "AppleScriptRuntimeError", "tabNotFound"},
        {"a script that does not compile", {std::nullopt, "Expected end of line but found identifier. (-2741)"},
         "ScriptHostError", "scriptError"},
        {"a variable the lines never set", {std::nullopt, "The variable x is not defined. (-2753)"},
         "ScriptacularError", "malformedScript"},
        {"an AppleScript error of the user's lines", {std::nullopt, "Can’t make \"x\" into type number. (-1700)"},
         "ScriptHostError", "scriptError"},
        {"a value of its own instead of the reply", {json("done"), std::nullopt}, "ScriptacularError",
         "malformedScriptResult"},
        {"a payload without a returnValue text", {json::array({true, "124.0", R"({"returnValue":123})"}), std::nullopt},
         "String.StringError", "unableToDecodeJSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        env.host->enqueue(c.completion);

        const auto outcome =
            env.run("QxNv_Release_RunAppleScript", {{"targetContext", entityJSON(chrome)}, {"script", "beep"}});
        const auto* error = actionErrorOf(outcome);

        ASSERT_TRUE(error);
        EXPECT_EQ(error->type + "." + error->code, c.type + "." + c.code);
    }
}

TEST(RunAppleScript, TheFrontmostBrowserMustBeABrowser) {
    ActionEnvironment env;
    env.host->enqueueReply(json::array({true, "", "\"org.gnome.gedit\""}));

    // No targetContext is given, so the action detects the frontmost browser first.
    const auto outcome = env.run("QxNv_Release_RunAppleScript", {{"script", "beep"}});
    const auto* error = actionErrorOf(outcome);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, "frontAppIsNotABrowser");
    // The one call is the detection, so the user's script is never sent to an app that is not a
    // browser.
    EXPECT_EQ(env.host->calls().size(), 1u);
}
