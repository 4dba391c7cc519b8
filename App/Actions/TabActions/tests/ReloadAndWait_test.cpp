// Reload Browser Tab and Wait for Browser Tab To Finish Loading against a
// scripted script host: the exact script and JavaScript they send, their
// options, and what they make of the reply.
#include "TabActions/QxNv_Release_ReloadTab.h"
#include "TabActions/QxNv_Release_WaitForTabToFinishLoading.h"
#include "support/ActionEnvironment.h"
#include "support/ScriptLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using ReadyState = WaitForTabToFinishLoading_DocumentReadyState;

// Builds a Reload Tab action from the selection and optional tab and returns its payload. As the
// expected texts show, the payload ends with the __JAVASCRIPT_EXECUTION_CODE__ marker in place of
// the JavaScript.
std::string reloadPayload(TabSelectionOption selection, std::optional<BrowserTabEntity> tab = std::nullopt) {
    QxNv_Release_ReloadTab action;
    action.tabSelection.set(selection);
    action.targetTab.set(std::move(tab));
    return action.applescriptPayload();
}

// Same for Wait for Tab, but it joins applescriptLines() and also sets the ready state. The ready
// state ends up as the quoted string in the waitForTabReadyState call.
std::string waitLines(TabSelectionOption selection, ReadyState state, std::optional<BrowserTabEntity> tab = std::nullopt) {
    QxNv_Release_WaitForTabToFinishLoading action;
    action.tabSelection.set(selection);
    action.targetTab.set(std::move(tab));
    action.readyState.set(state);
    return joined(action.applescriptLines());
}

// Reads the whole file through its stream buffer. A file that cannot be opened yields an empty
// string, so a lost .js file shows up later as a failed substring match.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The expectations are whole texts, so an extra or missing line, blank line or space fails. With
// frontTab the given tab plays no part: the frontTab cases that pass safariTab produce no tabID
// line. The specific-tab Reload destructures nativeTab and nativeWindow, while the Wait
// destructures only nativeTab and returns the wait's result directly.
TEST(ReloadAndWaitScripts, TheLinesForTheFrontAndAGivenTab) {
    struct Case {
        const char* label;
        std::string actual;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Reload, front tab", reloadPayload(TabSelectionOption::frontTab, safariTab),
         guard + "\n" + front + "\nset nativeTab to FRONT_TAB\n__JAVASCRIPT_EXECUTION_CODE__"},
        {"Reload, specific Safari tab", reloadPayload(TabSelectionOption::specificTab, safariTab),
         guard + "\n" + R"(set tabID to "12:3"
set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
if nativeObjects is missing value or nativeObjects is null then
  return failure(5)
end if

set {nativeTab, nativeWindow} to nativeObjects
__JAVASCRIPT_EXECUTION_CODE__)"},
        {"Wait, front tab, complete", waitLines(TabSelectionOption::frontTab, ReadyState::complete, safariTab),
         guard + "\n" + front + "\n" + R"(return my waitForTabReadyState(FRONT_TAB, "complete"))"},
        {"Wait, front tab, interactive", waitLines(TabSelectionOption::frontTab, ReadyState::interactive),
         guard + "\n" + front + "\n" + R"(return my waitForTabReadyState(FRONT_TAB, "interactive"))"},
        {"Wait, specific Safari tab", waitLines(TabSelectionOption::specificTab, ReadyState::interactive, safariTab),
         guard + "\n" + R"(set tabID to "12:3"
set nativeObjects to my findNativeTabAndWindowForTabID(tabID)
if nativeObjects is missing value or nativeObjects is null then
  return failure(5)
end if

set {nativeTab} to nativeObjects

return my waitForTabReadyState(nativeTab, "interactive"))"},
    };
    // SCOPED_TRACE attaches the label to any failure inside the loop, naming the case that broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// The identifier holds quotes, a backslash and AppleScript code. It must come out as one escaped
// literal rather than closing the string early.
TEST(ReloadAndWaitScripts, AGivenTabsIdentifierStaysOneStringLiteral) {
    const auto hostile = tabEntity(chrome, R"(1" & (do shell script "touch /tmp/x") & "\)");
    const std::string line = R"(set tabID to "1\" & (do shell script \"touch /tmp/x\") & \"\\")" "\n";

    // Both actions write the tabID line the same way, so the same expected line is searched for in
    // each.
    EXPECT_THAT(reloadPayload(TabSelectionOption::specificTab, hostile), HasSubstr(line));
    EXPECT_THAT(waitLines(TabSelectionOption::specificTab, ReadyState::complete, hostile), HasSubstr(line));
}

TEST(ReloadAndWaitScripts, ReadyStateOptionsAndTexts) {
    std::vector<std::vector<std::string>> rows;
    // Collects each case as raw value, localisation key and English default, in declaration order,
    // and requires that no case has a subtitle.
    for (const auto& c : AppEnumDefinition<ReadyState>::allCases()) {
        rows.push_back({c.rawValue, c.display.title.key, c.display.title.englishDefault});
        EXPECT_FALSE(c.display.subtitle);
    }
    const std::string prefix = "appEnum.WaitForTabToFinishLoading.DocumentReadyState.caseDisplayRepresentation.";
    // Order counts here: interactive is listed before complete.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"interactive", prefix + "interactive", "can be interacted with"},
                        {"complete", prefix + "complete", "is fully loaded"}}));
    const auto type = AppEnumDefinition<ReadyState>::typeDisplayRepresentation();
    EXPECT_EQ(type.key, "appEnum.WaitForTabToFinishLoading.DocumentReadyState.typeDisplayRepresentation");
    EXPECT_EQ(type.englishDefault, "Document ready state");
    // Only the two listed raw values decode; "loading" gives no value.
    EXPECT_FALSE(appEnumFromRawValue<ReadyState>("loading"));

    QxNv_Release_WaitForTabToFinishLoading wait;
    EXPECT_EQ(wait.readyState.title().englishDefault, "Wait until the page \u2026");
    // applyDefault() reports success and sets interactive when no ready state was chosen.
    ASSERT_TRUE(wait.readyState.applyDefault());
    EXPECT_EQ(wait.readyState.value(), ReadyState::interactive);
}

// With specificTab and no targetTab, the run stops at parameter resolution with a NeedsValueError
// that names targetTab and carries its prompt dialog.
TEST(ReloadAndWait, ASpecificTabWithoutItsTabIsAskedForBeforeAnythingRuns) {
    for (const char* action : {"QxNv_Release_ReloadTab", "QxNv_Release_WaitForTabToFinishLoading"}) {
        SCOPED_TRACE(action);
        ActionEnvironment env;
        const auto outcome = env.run(action, {{"targetContext", entityJSON(chrome)}, {"tabSelection", "specificTab"}});
        ASSERT_FALSE(outcome);
        const auto* error = std::get_if<NeedsValueError>(&outcome.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->parameter, "targetTab");
        ASSERT_TRUE(error->dialog);
        EXPECT_EQ(error->dialog->resolved(), "Please provide the target tab");
        // No script reaches the host and no activation is requested, so the check comes before any
        // browser is touched.
        EXPECT_TRUE(env.host->calls().empty());
        EXPECT_FALSE(env.shutdown->isActivationRequested());
    }
}

TEST(ReloadAndWait, ReloadRunsTheStatementInTheGivenTabsBrowserAndPausesAfterwards) {
    ActionEnvironment env;
    std::string javascriptFile;
    // The responder keeps the text of the .js file found among the call's folder files. If several
    // are present, the last one wins.
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        for (const auto& file : call.folderFiles) {
            if (file.extension() == ".js") javascriptFile = fileText(file);
        }
        // Whatever the list holds, a non-empty one is success.
        return ScriptCompletion{json::array({true, "124.0", R"(["false"])"}), std::nullopt};
    });

    // targetContext names Chrome but the given tab belongs to Brave, and the script's tell block
    // must follow the tab's browser, as checked below. The key is spelled
    // pauseAfterSucessInSeconds because that is the spelling the action reads.
    const auto outcome = env.run("QxNv_Release_ReloadTab", {{"targetContext", entityJSON(chrome)},
                                                            {"tabSelection", "specificTab"},
                                                            {"targetTab", entityJSON(tabEntity(brave, "B7"))},
                                                            {"pauseAfterSucessInSeconds", "1.5"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    // The result value tests false: the reply list decides only success, not what the reload
    // answers.
    EXPECT_FALSE(outcome->value());
    // The 1.5-second pause runs once, after success, and afterwards the shutdown object reports an
    // activation request.
    EXPECT_THAT(env.pauses, ElementsAre(1.5));
    EXPECT_TRUE(env.shutdown->isActivationRequested());
    const auto calls = env.host->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].scriptText, HasSubstr("tell application id \"com.brave.browser\""));
    EXPECT_THAT(calls[0].scriptText, HasSubstr("set tabID to \"B7\""));
    // The tab identifier is written into the script text, not passed as a script argument.
    EXPECT_TRUE(calls[0].arguments.empty());
    // The default JavaScript time-out: six looks for the result.
    EXPECT_THAT(calls[0].scriptText, HasSubstr("repeat 6 times"));
    // In the JavaScript file, the reload statement sits inside a try block at four-space indent.
    EXPECT_THAT(javascriptFile, HasSubstr("\n    document.location.reload()\n  } catch (error) {"));
}

TEST(ReloadAndWait, ReloadFailuresArePassedOnWithoutAPause) {
    struct Case {
        const char* label;
        std::function<void(ActionEnvironment&)> reply;
        std::string type, code, message;
    };
    // Each reply maps to an error type and code. An empty result list becomes
    // JavascriptError.unableToParseJS, failure code 0 becomes frontAppIsNotABrowser, and failure
    // code 2 becomes noOpenWindows.
    const std::vector<Case> cases{
        {"an empty list", [](ActionEnvironment& env) { env.enqueueSuccess(json::array()); }, "JavascriptError",
         "unableToParseJS", "JavaScript code could not be parsed, please check for typos"},
        {"no result within the looks", [](ActionEnvironment& env) { env.enqueueFailureCode(0); },
         "AppleScriptRuntimeError", "frontAppIsNotABrowser", "The currently active app is not a supported browser"},
        {"no window", [](ActionEnvironment& env) { env.enqueueFailureCode(2); }, "AppleScriptRuntimeError",
         "noOpenWindows", "The browser doesn't have any open windows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A 2.0-second pause is requested in every case, so the absence of any pause shows that
        // failures skip it.
        expectFailsWithoutPausing(c.reply, "QxNv_Release_ReloadTab",
                                  {{"targetContext", entityJSON(chrome)}, {"pauseAfterSucessInSeconds", "2.0"}}, c.type,
                                  c.code, c.message);
    }
}

TEST(ReloadAndWait, APageAlreadyReplacedAtTheRunsFirstLookIsTheReloadDone) {
    ActionEnvironment env;
    // Failure code 4 is not passed on as an error. The reload counts as done, and the 2.5-second
    // pause still follows.
    env.enqueueFailureCode(4);

    const auto outcome = env.run("QxNv_Release_ReloadTab",
                                 {{"targetContext", entityJSON(chrome)}, {"pauseAfterSucessInSeconds", "2.5"}});

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    EXPECT_FALSE(outcome->value());
    EXPECT_THAT(env.pauses, ElementsAre(2.5));
}

TEST(ReloadAndWait, WaitAnswersTheScriptsBooleanOrItsFailure) {
    struct Case {
        const char* label;
        std::function<void(ActionEnvironment&)> reply;
        std::optional<bool> answer;
        std::string code;
    };
    // The script's boolean becomes the result as it is: true when the ready state was reached,
    // false when time ran out. Failure code 5 becomes the tabNotFound error.
    const std::vector<Case> cases{
        {"reached", [](ActionEnvironment& env) { env.enqueueSuccess(true); }, true, ""},
        {"time ran out", [](ActionEnvironment& env) { env.enqueueSuccess(false); }, false, ""},
        {"the tab is gone", [](ActionEnvironment& env) { env.enqueueFailureCode(5); }, std::nullopt, "tabNotFound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        c.reply(env);
        const auto outcome = env.run("QxNv_Release_WaitForTabToFinishLoading",
                                     {{"targetContext", entityJSON(chrome)},
                                      {"tabSelection", "specificTab"},
                                      {"targetTab", entityJSON(tabEntity(brave, "4"))},
                                      {"readyState", "complete"}});
        // An empty expected answer selects the error branch.
        if (c.answer) {
            ASSERT_TRUE(outcome) << toJSON(outcome.error());
            EXPECT_EQ(outcome->value(), json(*c.answer));
        } else {
            const auto* error = actionErrorOf(outcome);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, c.code);
        }
        // No pause parameter is given here, and no case records a pause.
        EXPECT_TRUE(env.pauses.empty());
        const auto calls = env.host->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].scriptText, HasSubstr("tell application id \"com.brave.browser\""));
        // The ready state reaches the script as its quoted raw value, and the tell block follows
        // the Brave tab rather than the Chrome context.
        EXPECT_THAT(calls[0].scriptText, HasSubstr("return my waitForTabReadyState(nativeTab, \"complete\")"));
        // The wait runs no JavaScript file of its own.
        for (const auto& file : calls[0].folderFiles) EXPECT_NE(file.extension(), ".js");
    }
}
