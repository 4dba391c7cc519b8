// The form field and wait actions against a scripted script host: their
// checks, what they send, and what they make of the page's answer.
#include "ElementActions/QxNv_Release_FocusFormField.h"
#include "ElementActions/QxNv_Release_GetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFields.h"
#include "ElementActions/QxNv_Release_WaitForElement.h"
#include "support/ActionEnvironment.h"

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

// Wraps text as an intent file named fields.json of type public.json. SetFormFields accepts only
// JSON files, as OnlyJSONFilesAreOffered shows.
json jsonFile(const std::string& text) {
    return IntentFile{"fields.json", "public.json", text}.toJSON();
}

// The text of the run's JavaScript file while the script runs, with the reply
// the page gives.
std::string readJavascriptFile(const FakeScriptHost::Call& call) {
    // The first file in the call's folder with a .js extension is the one read; the rest are
    // skipped.
    for (const auto& file : call.folderFiles) {
        if (file.extension() != ".js") continue;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A folder with no JavaScript file gives an empty string, which then fails every HasSubstr
    // check.
    return {};
}

// The parameters every case below shares.
json inChrome(json parameters) {
    // Every case targets the same browser context entity; the other parameters are left to the
    // caller.
    parameters["targetContext"] = entityJSON(chrome);
    return parameters;
}

} // namespace

// Each action must stop at its first missing input and ask for it before any script runs.
TEST(ElementActions, ABlankRequiredTextOrAMissingTabAsksForItBeforeAnythingRuns) {
    struct Case {
        const char* label;
        std::string action;
        json parameters;
        std::string parameter;
        std::string dialog;
    };
    // These cases fix the order of checks. The field text is asked for before a missing tab, and
    // text of only spaces, tabs or newlines counts as blank. An empty newValue is accepted, so
    // that run goes on to ask for the tab. A JSON file with no keys is also accepted.
    const std::vector<Case> cases{
        {"focus, blank field", "QxNv_Release_FocusFormField", inChrome({{"targetField", " \n\t"}}), "targetField",
         "Please specify the form field"},
        {"read, blank field, before the missing tab", "QxNv_Release_GetFormFieldValue",
         inChrome({{"fieldTargetSpec", "\n"}, {"tabSelection", "specificTab"}}), "fieldTargetSpec",
         "Please specify the form field"},
        {"set, blank field with a value", "QxNv_Release_SetFormFieldValue",
         inChrome({{"targetField", "  "}, {"newValue", "x"}}), "targetField", "Please specify the form field"},
        {"set, empty value but no tab", "QxNv_Release_SetFormFieldValue",
         inChrome({{"targetField", "q"}, {"newValue", ""}, {"tabSelection", "specificTab"}}), "targetTab",
         "Please provide the target tab"},
        {"set many, no tab", "QxNv_Release_SetFormFields",
         inChrome({{"inputDict", jsonFile("{}")}, {"tabSelection", "specificTab"}}), "targetTab",
         "Please provide the target tab"},
        {"wait, blank selector", "QxNv_Release_WaitForElement", inChrome({{"cssSelector", " "}}), "cssSelector",
         "Please specify the CSS selector"},
        {"wait, no tab", "QxNv_Release_WaitForElement", inChrome({{"cssSelector", "#a"}, {"tabSelection", "specificTab"}}),
         "targetTab", "Please provide the target tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectAsksBeforeRunning(c.action, c.parameters, c.parameter, c.dialog);
    }
}

// Each case enqueues one successful page answer, a list of texts, and then checks the value the
// action returns and the pauses it took.
TEST(ElementActions, ThePagesAnswerBecomesTheResultAndOnlyASuccessfulSetPauses) {
    struct Case {
        const char* label;
        std::string action;
        json parameters;
        json pageAnswer;
        json expected;
        std::vector<double> pauses;
    };
    const json pause = 1.5;
    // Focus, set and wait read "TRUE", "True" and "tRuE" alike as true, and any other text, a page
    // error included, as false. A read returns its text exactly, spaces and newline kept. The
    // pause from pauseAfterSucessInSeconds is taken only after a set that answered true; a set
    // answering false takes no pause.
    const std::vector<Case> cases{
        {"focused", "QxNv_Release_FocusFormField", inChrome({{"targetField", "q"}}), {"TRUE"}, true, {}},
        {"nothing to focus", "QxNv_Release_FocusFormField", inChrome({{"targetField", "q"}}), {"false"}, false, {}},
        {"a page error is no focus", "QxNv_Release_FocusFormField", inChrome({{"targetField", "q["}}),
         {"SyntaxError: 'q[' is not a valid selector"}, false, {}},
        {"a value, untrimmed", "QxNv_Release_GetFormFieldValue", inChrome({{"fieldTargetSpec", "city"}}),
         {" Lisbon \n"}, " Lisbon \n", {}},
        {"a missing field reads empty", "QxNv_Release_GetFormFieldValue", inChrome({{"fieldTargetSpec", "city"}}), {""},
         "", {}},
        {"set, then the pause", "QxNv_Release_SetFormFieldValue",
         inChrome({{"targetField", "q"}, {"newValue", "v"}, {"pauseAfterSucessInSeconds", "1.5"}}), {"true"}, true,
         {1.5}},
        {"not set: no pause", "QxNv_Release_SetFormFieldValue",
         inChrome({{"targetField", "q"}, {"newValue", "v"}, {"pauseAfterSucessInSeconds", "1.5"}}), {"false"}, false,
         {}},
        {"all set, then the pause", "QxNv_Release_SetFormFields",
         inChrome({{"inputDict", jsonFile("{\"a\": 1}")}, {"pauseAfterSucessInSeconds", "4.0"}}), {"True"}, true, {4.0}},
        {"one not set: no pause", "QxNv_Release_SetFormFields",
         inChrome({{"inputDict", jsonFile("{\"a\": 1}")}, {"pauseAfterSucessInSeconds", "4.0"}}), {"false"}, false, {}},
        {"found", "QxNv_Release_WaitForElement", inChrome({{"cssSelector", "#a"}}), {"tRuE"}, true, {}},
        {"not found, answering false", "QxNv_Release_WaitForElement",
         inChrome({{"cssSelector", "#a"}, {"onFailure", "returnFalse"}}), {"false"}, false, {}},
        {"a page error, answering false", "QxNv_Release_WaitForElement",
         inChrome({{"cssSelector", "#a["}, {"onFailure", "returnFalse"}}), {"SyntaxError"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ActionEnvironment env;
        env.enqueueSuccess(c.pageAnswer);
        const auto outcome = env.run(c.action, c.parameters);
        ASSERT_TRUE(outcome) << toJSON(outcome.error());
        EXPECT_EQ(outcome->value(), c.expected);
        EXPECT_EQ(env.pauses, c.pauses);
        // Each completed run also leaves activation requested on env.shutdown.
        EXPECT_TRUE(env.shutdown->isActivationRequested());
    }
}

// A failure from the page or the host surfaces as a typed error with a code and message. No pause
// is taken, even when one was set.
TEST(ElementActions, FailuresReachTheWorkflowUnchangedAndNeverPause) {
    struct Case {
        const char* label;
        std::string action;
        json parameters;
        std::function<void(ActionEnvironment&)> reply;
        std::string type;
        std::string code;
        std::string message;
    };
    const auto emptyList = [](ActionEnvironment& env) { env.enqueueSuccess(json::array()); };
    const auto noWindow = [](ActionEnvironment& env) { env.enqueueFailureCode(2); };
    const auto notFound = [](ActionEnvironment& env) { env.enqueueSuccess({"false"}); };
    const std::string unparsable = "JavaScript code could not be parsed, please check for typos";
    // An empty answer list becomes unableToParseJS. A read that answers a second text becomes
    // syntaxException, whose message is that text after a fixed preamble. Each enqueued failure
    // code maps to its own AppleScriptRuntimeError, and onFailure returnFalse does not soften
    // these. Only a "false" answer under the default raiseError yields pageElementNotFound.
    const std::vector<Case> cases{
        {"focus, empty list", "QxNv_Release_FocusFormField", inChrome({{"targetField", "q"}}), emptyList,
         "JavascriptError", "unableToParseJS", unparsable},
        {"read, empty list", "QxNv_Release_GetFormFieldValue", inChrome({{"fieldTargetSpec", "q"}}), emptyList,
         "JavascriptError", "unableToParseJS", unparsable},
        {"set, empty list", "QxNv_Release_SetFormFieldValue",
         inChrome({{"targetField", "q"}, {"newValue", "v"}, {"pauseAfterSucessInSeconds", "1.0"}}), emptyList,
         "JavascriptError", "unableToParseJS", unparsable},
        {"read, the page refused the selector", "QxNv_Release_GetFormFieldValue", inChrome({{"fieldTargetSpec", "q["}}),
         [](ActionEnvironment& env) { env.enqueueSuccess({"", "SyntaxError: 'q[' is not a valid selector."}); },
         "JavascriptError", "syntaxException",
         "JavaScript code could not be interpreted.\n\nSyntaxError: 'q[' is not a valid selector."},
        {"set many, no window", "QxNv_Release_SetFormFields",
         inChrome({{"inputDict", jsonFile("[]")}, {"pauseAfterSucessInSeconds", "1.0"}}), noWindow,
         "AppleScriptRuntimeError", "noOpenWindows", "The browser doesn't have any open windows"},
        {"wait, not found, showing an error", "QxNv_Release_WaitForElement", inChrome({{"cssSelector", "#a"}}), notFound,
         "AppleScriptRuntimeError", "pageElementNotFound", "The requested page element could not be found"},
        {"wait, no answer in time", "QxNv_Release_WaitForElement",
         inChrome({{"cssSelector", "#a"}, {"onFailure", "returnFalse"}}),
         [](ActionEnvironment& env) { env.enqueueFailureCode(0); }, "AppleScriptRuntimeError", "frontAppIsNotABrowser",
         "The currently active app is not a supported browser"},
        {"wait, the page went", "QxNv_Release_WaitForElement",
         inChrome({{"cssSelector", "#a"}, {"onFailure", "returnFalse"}}),
         [](ActionEnvironment& env) { env.enqueueFailureCode(4); }, "AppleScriptRuntimeError",
         "pageLoadDuringExecution",
         "While the action was working, the browser page changed. This might happen if a previous action triggered a "
         "page load but the server took longer to answer than usual."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectFailsWithoutPausing(c.reply, c.action, c.parameters, c.type, c.code, c.message);
    }
}

// A JSON file holding only a string is refused before the browser is asked. The error is
// FormFieldsDictionaryError with code unreadable, and the host sees no call.
TEST(ElementActions, AFileThatIsNoJSONDictionaryFailsWithoutReachingTheBrowser) {
    ActionEnvironment env;

    const auto outcome = env.run("QxNv_Release_SetFormFields", inChrome({{"inputDict", jsonFile("\"just text\"")}}));

    const auto* error = actionErrorOf(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->type, "FormFieldsDictionaryError");
    EXPECT_EQ(error->code, "unreadable");
    EXPECT_EQ(error->message, "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    EXPECT_TRUE(env.host->calls().empty());
}

// A file of another type is a UsageError rather than an action error, and again the host is never
// called.
TEST(ElementActions, OnlyJSONFilesAreOffered) {
    ActionEnvironment env;

    const auto outcome = env.run("QxNv_Release_SetFormFields",
                                 inChrome({{"inputDict", IntentFile{"fields.txt", "public.plain-text", "{}"}.toJSON()}}));

    ASSERT_FALSE(outcome);
    EXPECT_TRUE(std::holds_alternative<UsageError>(outcome.error()));
    EXPECT_TRUE(env.host->calls().empty());
}

TEST(ElementActions, WaitForElementPollsAsLongAsThePageWaitsAndAtLeastOneSecond) {
    struct Case {
        std::optional<std::string> timeout;
        std::string passes;
        std::string pageSeconds;
    };
    for (const auto& c : std::vector<Case>{{"0.0", "repeat 6 times", "0.0"},
                                           {"2.0", "repeat 11 times", "2.0"},
                                           {std::nullopt, "repeat 51 times", "10.0"},
                                           {"20.0", "repeat 101 times", "20.0"}}) {
        SCOPED_TRACE(c.pageSeconds);
        ActionEnvironment env;
        std::string javascript;
        // The responder grabs the JavaScript file while the call is running and answers success
        // with the list ["true"], so the run ends as found.
        env.host->setResponder([&](const FakeScriptHost::Call& call) {
            javascript = readJavascriptFile(call);
            return ScriptCompletion{json::array({true, "124.0", json::array({"true"}).dump()}), std::nullopt};
        });
        json parameters = inChrome({{"cssSelector", "#late"}});
        // Leaving the timeout out keeps the default, whose raw value "10.0" is what the expected
        // script text carries.
        if (c.timeout) parameters["timeout"] = *c.timeout;

        ASSERT_TRUE(env.run("QxNv_Release_WaitForElement", parameters));

        // Only the first host call is checked; its script text carries the repeat count.
        EXPECT_THAT(env.host->calls().at(0).scriptText, HasSubstr(c.passes));
        EXPECT_THAT(javascript, HasSubstr("await waitForPageElement(\n    String.raw`#late`,\n    " + c.pageSeconds +
                                          "\n  )\n]"));
    }
}

// With specificTab, the script addresses the tab's own browser by its bundle identifier and the
// tab by its id, B7. This replaces the browser given as targetContext. A set also polls 6 times,
// which is the one-second floor.
TEST(ElementActions, AGivenTabsBrowserAndTabAreAddressed) {
    ActionEnvironment env;
    std::string javascript;
    env.host->setResponder([&](const FakeScriptHost::Call& call) {
        javascript = readJavascriptFile(call);
        return ScriptCompletion{json::array({true, "1.0", json::array({"true"}).dump()}), std::nullopt};
    });

    const auto outcome = env.run("QxNv_Release_SetFormFieldValue",
                                 inChrome({{"tabSelection", "specificTab"},
                                           {"targetTab", entityJSON(tabEntity(brave, "B7"))},
                                           {"targetField", "email"},
                                           {"newValue", "ada@example.com"},
                                           {"shouldFireChangeEvent", true}}));

    ASSERT_TRUE(outcome) << toJSON(outcome.error());
    const auto& call = env.host->calls().at(0);
    EXPECT_THAT(call.scriptText, HasSubstr("tell application id \"com.brave.browser\""));
    EXPECT_THAT(call.scriptText, HasSubstr("set tabID to \"B7\""));
    EXPECT_THAT(call.scriptText, HasSubstr("repeat 6 times"));
    // formFieldSelection, left unset, falls to elementNameAttribute, and shouldSubmitParentForm
    // falls to false.
    EXPECT_THAT(javascript, HasSubstr("setFormFieldValue(\n    String.raw`email`,\n    \"elementNameAttribute\",\n    "
                                      "String.raw`ada@example.com`,\n    true,\n    false\n  )"));
}

// Checks raw values in case order: the field selection options, the matching set used by
// SetFormFields, the eleven timeouts and the two failure choices. Localization keys are built from
// appEnum, then the texts name, then caseDisplayRepresentation or typeDisplayRepresentation.
TEST(ElementActions, TheOptionsAndTheirRawValues) {
    const auto raws = [](auto values) {
        std::vector<std::string> out;
        for (auto value : values) out.push_back(rawValue(value));
        return out;
    };
    EXPECT_THAT(raws(appEnumAllValues<FormFieldSelectionOption>()),
                ElementsAre("elementNameAttribute", "elementIDAttribute", "cssSelector"));
    // The SetFormFields option is a type of its own, but it must offer the same raw values in the
    // same order.
    EXPECT_EQ(raws(appEnumAllValues<SetFormFields_FormFieldsSelectionOption>()),
              raws(appEnumAllValues<FormFieldSelectionOption>()));
    EXPECT_THAT(raws(appEnumAllValues<WaitForElement_TimeoutOption>()),
                ElementsAre("0.0", "2.0", "4.0", "6.0", "8.0", "10.0", "12.0", "14.0", "16.0", "18.0", "20.0"));
    EXPECT_THAT(raws(appEnumAllValues<WaitForElement_OnFailureOption>()), ElementsAre("returnFalse", "raiseError"));
    EXPECT_EQ(appEnumCase(WaitForElement_OnFailureOption::returnFalse).display.title.key,
              "appEnum.WaitForElement.OnFailureOption.caseDisplayRepresentation.returnFalse");
    EXPECT_EQ(appEnumCase(FormFieldSelectionOption::cssSelector).display.title.key,
              "appEnum.FormFieldSelectionOption.caseDisplayRepresentation.cssSelector");
    EXPECT_EQ(AppEnumDefinition<SetFormFields_FormFieldsSelectionOption>::typeDisplayRepresentation().key,
              "appEnum.SetFormFields.FormFieldsSelectionOption.typeDisplayRepresentation");
}

// Lists each action's parameters in declaration order with their defaults. targetContext has no
// default to apply, so its entry records whether it is optional instead.
TEST(ElementActions, ParametersInDeclarationOrderWithTheirDefaults) {
    const auto defaults = [](AppIntent& action) {
        json out = json::array();
        for (auto* parameter : action.parameters()) {
            if (parameter->name() == "targetContext") {
                out.push_back({parameter->name(), parameter->isOptional()});
                continue;
            }
            parameter->applyDefault();
            out.push_back({parameter->name(), parameter->valueJSON()});
        }
        return out;
    };
    QxNv_Release_FocusFormField focus;
    QxNv_Release_GetFormFieldValue get;
    QxNv_Release_SetFormFieldValue set;
    QxNv_Release_SetFormFields setMany;
    QxNv_Release_WaitForElement wait;
    // All five actions start with targetContext, which is required, then tabSelection defaulting
    // to frontTab and targetTab with no default. Required texts such as targetField and
    // cssSelector default to null, and the pause defaults to "0.0".
    EXPECT_EQ(defaults(focus), json::parse(R"([["targetContext", false], ["tabSelection", "frontTab"], ["targetTab", null],
        ["formFieldSelection", "elementNameAttribute"], ["targetField", null]])"));
    EXPECT_EQ(defaults(get), json::parse(R"([["targetContext", false], ["tabSelection", "frontTab"], ["targetTab", null],
        ["formFieldSelection", "elementNameAttribute"], ["fieldTargetSpec", null]])"));
    EXPECT_EQ(defaults(set), json::parse(R"([["targetContext", false], ["tabSelection", "frontTab"], ["targetTab", null],
        ["formFieldSelection", "elementNameAttribute"], ["targetField", null], ["newValue", null],
        ["shouldFireChangeEvent", false], ["shouldSubmitParentForm", false], ["pauseAfterSucessInSeconds", "0.0"]])"));
    EXPECT_EQ(defaults(setMany), json::parse(R"([["targetContext", false], ["tabSelection", "frontTab"], ["targetTab", null],
        ["formFieldsSelection", "elementNameAttribute"], ["inputDict", null], ["shouldFireChangeEvent", false],
        ["shouldSubmitParentForm", false], ["pauseAfterSucessInSeconds", "0.0"]])"));
    EXPECT_EQ(defaults(wait), json::parse(R"([["targetContext", false], ["tabSelection", "frontTab"], ["targetTab", null],
        ["cssSelector", null], ["timeout", "10.0"], ["onFailure", "raiseError"]])"));
}
