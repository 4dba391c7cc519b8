// The page action frame: how user text enters the JavaScript, the AppleScript
// that runs it in a tab, the runner it fills and what it makes of the reply.
#include "PageActions/PageActionFrame.h"
#include "TabActions/BrowserActionFrame.h"
#include "support/ActionEnvironment.h"
#include "support/JavaScriptContext.h"
#include "support/ScriptLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;

namespace {

// A required text named "label" with a value dialog, so a blank one fails as "needsValue.label"
// and its dialog text can be compared.
Parameter<std::string> requiredText(std::string value) {
    Parameter<std::string> text{{.name = "label", .title = {"t", "Text", ""},
                                 .requestValueDialog = LocalizedText{"q", "What's the text?", ""}}};
    text.set(std::move(value));
    return text;
}

// The tab parameters of a page action, as the workflow tool filled them.
struct TabParameters {
    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};

    // The three tab parameters in the order PageActionTab takes them; the checked-order cases read
    // targetContext back after the run.
    PageActionTab tab() { return {tabSelection, targetTab, targetContext}; }
};

// "needsValue.<parameter>" or "<type>.<code>".
std::string failureName(const IntentError& error) {
    // Failures become one short name, so each case of a table can state the failure it expects as
    // a single string.
    if (const auto* needs = std::get_if<NeedsValueError>(&error)) return "needsValue." + needs->parameter;
    if (const auto* action = std::get_if<ActionError>(&error)) return action->type + "." + action->code;
    return "another failure";
}

} // namespace

TEST(PageActionFrame, PlainUserTextStandsInARawTemplateLiteralAsItIs) {
    // None of these hold a backslash, a backtick or "${", so they stand between the backticks
    // unchanged; a "$" before a space stays plain, and an empty text gives an empty template.
    EXPECT_EQ(rawStringLiteral("#main > a[href^='https:'] span"), "String.raw`#main > a[href^='https:'] span`");
    EXPECT_EQ(rawStringLiteral(" Sign in\n"), "String.raw` Sign in\n`");
    EXPECT_EQ(rawStringLiteral("$5 {x}"), "String.raw`$5 {x}`");
    EXPECT_EQ(rawStringLiteral(""), "String.raw``");
}

// Each text holds a backtick, a backslash, "${" or an escape sequence, the characters the literal
// must neutralise.
TEST(PageActionFrame, AnyUserTextReachesThePageExactlyAndNeverRunsAsCode) {
    const std::vector<std::string> texts{
        "a[title=\"`quoted`\"]",
        R"(#foo\:bar)",
        R"(ends in a backslash\)",
        R"(\`)",
        "${globalThis.ran = 1}",
        "$${x}}",
        R"(\${y})",
        "\\u{41} and \\x and \\n",
        "line\nbreak, 'single' and \"double\" quotes",
    };
    JavaScriptContext page;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // Each literal is evaluated as an expression, and its value must equal the text exactly.
        const auto value = page.evaluate("(" + rawStringLiteral(text) + ")");
        ASSERT_TRUE(value) << value.error();
        EXPECT_EQ(*value, text);
    }
    // Had any "${" in the texts been interpolated, this global would now be defined.
    EXPECT_EQ(page.evaluate("typeof globalThis.ran"), "undefined");
}

TEST(PageActionFrame, AJavascriptPayloadRunsInTheFrontTabOrInTheGivenTab) {
    // The front-tab payload ignores the tab entity it is given.
    EXPECT_EQ(pageJavascriptPayload(TabSelectionOption::frontTab, tabEntity(safari, "12:3")),
              guard + "\n"
                      "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()\n"
                      "set nativeTab to FRONT_TAB\n"
                      "__JAVASCRIPT_EXECUTION_CODE__");
    // The specific-tab payload looks the identifier up and ends the script with a failure when no
    // tab and window are found.
    EXPECT_EQ(pageJavascriptPayload(TabSelectionOption::specificTab, tabEntity(safari, "12:3")),
              guard + "\n"
                      "set tabID to \"12:3\"\n"
                      "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)\n"
                      "if nativeObjects is missing value or nativeObjects is null then\n"
                      "  return failure(5)\n"
                      "end if\n"
                      "\n"
                      "set {nativeTab, nativeWindow} to nativeObjects\n"
                      "__JAVASCRIPT_EXECUTION_CODE__");
}

TEST(PageActionFrame, ATabIdentifierStaysOneAppleScriptStringLiteral) {
    // An identifier holding quotes, an ampersand and a trailing backslash.
    const auto payload = pageJavascriptPayload(TabSelectionOption::specificTab,
                                               tabEntity(chrome, R"(1" & (do shell script "id") & "\)"));
    // Each quote and backslash is escaped, so the shell call stays text inside the one literal.
    EXPECT_NE(payload.find(R"(set tabID to "1\" & (do shell script \"id\") & \"\\")" "\n"), std::string::npos) << payload;
}

TEST(PageActionFrame, ARequiredTextIsTestedTrimmedAndLeftAsEntered) {
    // Empty text, ASCII whitespace, and a no-break space with an em space all count as blank.
    for (const std::string blank : {"", " ", "\n\t \r\n", "\u00a0\u2003"}) {
        SCOPED_TRACE(json(blank).dump());
        const auto checked = checkRequiredText(requiredText(blank));
        ASSERT_FALSE(checked);
        const auto* needs = std::get_if<NeedsValueError>(&checked.error());
        ASSERT_NE(needs, nullptr);
        EXPECT_EQ(needs->parameter, "label");
        // A failed check carries the parameter's own question.
        EXPECT_EQ(needs->dialog->resolved(), "What's the text?");
    }
    // Letters with spaces around them pass the check.
    EXPECT_TRUE(checkRequiredText(requiredText("  a  ")));
}

TEST(PageActionFrame, TheRunnerCarriesTheJavascriptAndTheTabsBrowserWithoutArguments) {
    // The runner takes its browser from the target context it is given.
    const auto runner = makePageActionRunner("return [\n  clickPageElement(String.raw`a`)\n]",
                                             TabSelectionOption::specificTab, tabEntity(brave, "B7"), brave);
    EXPECT_EQ(runner->javascript.payload, "return [\n  clickPageElement(String.raw`a`)\n]");
    EXPECT_EQ(runner->applescript.payload, pageJavascriptPayload(TabSelectionOption::specificTab, tabEntity(brave, "B7")));
    EXPECT_EQ(runner->targetContext, brave);
    EXPECT_TRUE(runner->args.empty());
    EXPECT_FALSE(runner->isStandaloneApplescript);
    // Without a timeout argument the runner holds 1.0 seconds.
    EXPECT_EQ(runner->applescript.jsExecutionTimeout.wrappedValue(), 1.0);
    // A timeout of 40 seconds is held as 25.
    EXPECT_EQ(makePageActionRunner("x", TabSelectionOption::frontTab, std::nullopt, chrome, 40.0)
                  ->applescript.jsExecutionTimeout.wrappedValue(),
              25.0);
}

TEST(PageActionFrame, TheRunAnswersThePagesTextsAndItsEmptyReturnMarker) {
    ActionEnvironment env;
    // The queued reply stands for the browser's answer to the next run.
    env.enqueueSuccess(json::array({"true", "1"}));

    auto runner = makePageActionRunner("return 1", TabSelectionOption::frontTab, std::nullopt, chrome);
    const auto result = runPageActionRunner(*runner);

    ASSERT_TRUE(result);
    EXPECT_THAT(result->texts, ElementsAre("true", "1"));
    EXPECT_EQ(result->returnValueOnEmptyReturnButSuccessfulRun, runner->javascript.returnValueOnEmptyReturnButSuccessfulRun);
    // The marker is the runner's own, and it starts with "res".
    EXPECT_TRUE(result->returnValueOnEmptyReturnButSuccessfulRun.starts_with("res"));
}

TEST(PageActionFrame, AnEmptyListOrAFailedRunIsTheActionsError) {
    struct Case {
        const char* label;
        std::function<void(ActionEnvironment&)> reply;
        std::string type, code, message;
    };
    // An empty list, three failure codes of the script, and a list holding a number instead of
    // texts; the last one's message is not compared.
    const std::vector<Case> cases{
        {"empty list", [](ActionEnvironment& env) { env.enqueueSuccess(json::array()); }, "JavascriptError",
         "unableToParseJS", "JavaScript code could not be parsed, please check for typos"},
        {"no window", [](ActionEnvironment& env) { env.enqueueFailureCode(2); }, "AppleScriptRuntimeError",
         "noOpenWindows", "The browser doesn't have any open windows"},
        {"page replaced", [](ActionEnvironment& env) { env.enqueueFailureCode(4); }, "AppleScriptRuntimeError",
         "pageLoadDuringExecution",
         "While the action was working, the browser page changed. This might happen if a previous action triggered a "
         "page load but the server took longer to answer than usual."},
        {"no result in time", [](ActionEnvironment& env) { env.enqueueFailureCode(0); }, "AppleScriptRuntimeError",
         "frontAppIsNotABrowser", "The currently active app is not a supported browser"},
        {"not a list of texts", [](ActionEnvironment& env) { env.enqueueSuccess(json::array({1})); }, "String.StringError",
         "unableToDecodeJSON", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        c.reply(env);
        auto runner = makePageActionRunner("return 1", TabSelectionOption::frontTab, std::nullopt, chrome);
        const auto result = runPageActionRunner(*runner);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().type, c.type);
        EXPECT_EQ(result.error().code, c.code);
        // An empty expected message means only the type and code are compared.
        if (!c.message.empty()) {
            EXPECT_EQ(result.error().message, c.message);
        }
    }
}

// Only the first text counts, compared after lowercasing and without trimming.
TEST(PageActionFrame, APageFunctionAnsweredTrueOnlyWhenItsFirstTextIsTrue) {
    EXPECT_TRUE(answeredTrue({"true"}));
    EXPECT_TRUE(answeredTrue({"TRUE", "false"}));
    EXPECT_FALSE(answeredTrue({"false"}));
    EXPECT_FALSE(answeredTrue({" true"}));
    EXPECT_FALSE(answeredTrue({"SyntaxError: '[' is not a valid selector"}));
    EXPECT_FALSE(answeredTrue({}));
}

// The cases follow runPageAction's order: required text, tab, the action's own check, arming,
// composing, running.
TEST(PageActionFrame, AnActionIsCheckedBeforeTheShutdownIsReArmedAndComposedAfter) {
    struct Case {
        const char* label;
        std::string text;
        std::optional<BrowserTabEntity> targetTab;
        bool checkRefuses, composeRefuses;
        std::string failure;  // empty: the run answers
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases{
        {"no text and no tab: the text is asked for first", " \n", std::nullopt, false, false, "needsValue.label", {}},
        {"no tab", "#a", std::nullopt, false, false, "needsValue.targetTab", {}},
        {"the action's own check refuses", "#a", tabEntity(brave, "B7"), true, false, "Own.refused", {"check"}},
        {"composing refuses", "#a", tabEntity(brave, "B7"), false, true, "Own.unwritable",
         {"check", "compose, re-armed"}},
        {"every step passes", "#a", tabEntity(brave, "B7"), false, false, "", {"check", "compose, re-armed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        env.enqueueSuccess(json::array({"true"}));
        TabParameters parameters;
        parameters.targetContext.set(chrome);
        parameters.tabSelection.set(TabSelectionOption::specificTab);
        parameters.targetTab.set(c.targetTab);
        const auto text = requiredText(c.text);
        std::vector<std::string> steps;

        const auto ran = runPageAction(
            parameters.tab(),
            {.requiredText = &text,
             .check = [&]() -> std::expected<void, IntentError> {
                 steps.push_back("check");
                 if (c.checkRefuses) return std::unexpected(ActionError{"Own", "refused", "refused"});
                 return {};
             },
             .javascript = [&]() -> std::expected<std::string, IntentError> {
                 // Records whether the shutdown was already armed when the script was composed.
                 steps.push_back(env.shutdown->isActivationRequested() ? "compose, re-armed" : "compose, not re-armed");
                 if (c.composeRefuses) return std::unexpected(ActionError{"Own", "unwritable", "unwritable"});
                 return "return [true]";
             }});

        EXPECT_EQ(steps, c.steps);
        // The shutdown is armed exactly when the check ran and passed.
        EXPECT_EQ(env.shutdown->isActivationRequested(), !c.steps.empty() && !c.checkRefuses);
        if (!c.failure.empty()) {
            ASSERT_FALSE(ran);
            EXPECT_EQ(failureName(ran.error()), c.failure);
            // A failure before the run sends nothing to the browser.
            EXPECT_TRUE(env.host->calls().empty());
            continue;
        }
        ASSERT_TRUE(ran) << failureName(ran.error());
        EXPECT_THAT(ran->texts, ElementsAre("true"));
        // The run went to the given tab, in that tab's browser.
        ASSERT_EQ(env.host->calls().size(), 1u);
        // The payload names tab "B7", the chosen tab.
        EXPECT_THAT(env.host->calls().front().scriptText, ::testing::HasSubstr("set tabID to \"B7\""));
        // Set to chrome before the run, the target context now names the tab's browser, brave.
        EXPECT_EQ(parameters.targetContext.value(), brave);
    }
}

TEST(PageActionFrame, AnActionWithoutARequiredTextRunsInTheFrontTabWithItsOwnTimeout) {
    ActionEnvironment env;
    std::string javascript;
    // The fake host keeps the JavaScript it was sent and answers as a finished run.
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        javascript = javascriptFileOf(call);
        // The third element is the page's list as JSON text, which the run decodes into its texts.
        return ScriptCompletion{json::array({true, "124.0", json::array({"done"}).dump()}), std::nullopt};
    });
    TabParameters parameters;
    parameters.targetContext.set(chrome);
    parameters.tabSelection.set(TabSelectionOption::frontTab);

    const auto ran =
        runPageAction(parameters.tab(), {.javascript = [] { return std::string("window.scroll({ top: 0 })"); },
                                         .jsExecutionTimeout = 8.0});

    ASSERT_TRUE(ran) << failureName(ran.error());
    EXPECT_THAT(ran->texts, ElementsAre("done"));
    ASSERT_EQ(env.host->calls().size(), 1u);
    EXPECT_THAT(env.host->calls().front().scriptText, ::testing::HasSubstr("set nativeTab to FRONT_TAB"));
    // Polled every 0.2 seconds for the eight seconds and once more.
    EXPECT_THAT(env.host->calls().front().scriptText, ::testing::HasSubstr("repeat 41 times"));
    EXPECT_THAT(javascript, ::testing::HasSubstr("window.scroll({ top: 0 })"));
}
