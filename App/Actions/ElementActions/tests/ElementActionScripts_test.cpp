// The JavaScript each form field and wait action sends into the page, written
// out in full, and what the page functions receive when it runs.
#include "ElementActions/QxNv_Release_FocusFormField.h"
#include "ElementActions/QxNv_Release_GetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFieldValue.h"
#include "ElementActions/QxNv_Release_SetFormFields.h"
#include "ElementActions/QxNv_Release_WaitForElement.h"
#include "support/JavaScriptContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace navorel;
using namespace navorel::testing;

namespace {

// Each helper builds a fresh action, sets only the parameters its arguments name and returns the
// script text. Everything else keeps the action's defaults, so tab and context parameters play no
// part here.
std::string focus(FormFieldSelectionOption selection, std::string field) {
    QxNv_Release_FocusFormField action;
    action.formFieldSelection.set(selection);
    action.targetField.set(std::move(field));
    return action.javascriptText();
}

std::string get(FormFieldSelectionOption selection, std::string field) {
    QxNv_Release_GetFormFieldValue action;
    action.formFieldSelection.set(selection);
    action.fieldTargetSpec.set(std::move(field));
    return action.javascriptText();
}

// change and submit become the last two literal arguments of setFormFieldValue, written as true or
// false in that order.
std::string set(FormFieldSelectionOption selection, std::string field, std::string value, bool change, bool submit) {
    QxNv_Release_SetFormFieldValue action;
    action.formFieldSelection.set(selection);
    action.targetField.set(std::move(field));
    action.newValue.set(std::move(value));
    action.shouldFireChangeEvent.set(change);
    action.shouldSubmitParentForm.set(submit);
    return action.javascriptText();
}

// The JSON text goes straight to javascriptText, skipping the file parameter, and is written into
// the script as an object literal.
std::string setMany(SetFormFields_FormFieldsSelectionOption selection, std::string_view json, bool change, bool submit) {
    QxNv_Release_SetFormFields action;
    action.formFieldsSelection.set(selection);
    action.shouldFireChangeEvent.set(change);
    action.shouldSubmitParentForm.set(submit);
    return action.javascriptText(json);
}

// The timeout option's raw value, such as "0.0", is what the script passes to waitForPageElement.
std::string waitFor(std::string selector, WaitForElement_TimeoutOption timeout) {
    QxNv_Release_WaitForElement action;
    action.cssSelector.set(std::move(selector));
    action.timeout.set(timeout);
    return action.javascriptText();
}

// Page functions that answer the arguments they were called with, as JSON.
constexpr std::string_view standInPageFunctions = R"JS(
const called = name => (...args) => JSON.stringify([name, ...args]);
const focusFormField = called("focusFormField");
const getFormFieldValue = called("getFormFieldValue");
const setFormFieldValue = called("setFormFieldValue");
const setFormFields = called("setFormFields");
const waitForPageElement = async (...args) => called("waitForPageElement")(...args);
)JS";

// Runs an action's JavaScript as the tab does, inside an asynchronous
// function, and answers its result's only element.
std::string callSeenByThePage(const std::string& javascript) {
    // A fresh context is made for each call, so page globals from one case never reach the next.
    JavaScriptContext page;
    const auto ran = page.evaluate(std::string(standInPageFunctions) + "var answer;\n(async function() {\n" +
                                   javascript + "\n})().then(list => { answer = list.length === 1 ? list[0] : list; }, "
                                                "error => { answer = 'rejected: ' + error; });");
    // A script that fails to evaluate, such as one with a syntax error, shows up as "threw: " plus
    // the context's error, which no expected value matches.
    if (!ran) return "threw: " + ran.error();
    // The result is read back from the global that the then callbacks set.
    const auto answer = page.evaluate("answer");
    return answer ? *answer : "threw: " + answer.error();
}

} // namespace

// Compares each action's script character for character, newlines and indentation included.
TEST(ElementActionScripts, EachActionsJavascriptWrittenOut) {
    using enum FormFieldSelectionOption;
    struct Case {
        const char* label;
        std::function<std::string()> javascript;
        std::string expected;
    };
    // Only the read action's script is wrapped in try and catch. The catch answers [null, error
    // text], so a selector the page refuses comes back as a second element instead of an
    // exception. The blanks around " city " and " .toast " are kept, not trimmed.
    const std::vector<Case> cases{
        {"focus by name", [] { return focus(elementNameAttribute, "email"); },
         "return [\n  focusFormField(\n    String.raw`email`,\n    \"elementNameAttribute\"\n  )\n]"},
        {"read by id, blanks kept", [] { return get(elementIDAttribute, " city "); },
         "try {\nreturn [\n  getFormFieldValue(\n    String.raw` city `,\n    \"elementIDAttribute\"\n  )\n]\n"
         "} catch (error) {\n  return [null, `${error}`]\n}"},
        {"read by selector", [] { return get(cssSelector, "form#signup input[type='email']"); },
         "try {\nreturn [\n  getFormFieldValue(\n    String.raw`form#signup input[type='email']`,\n    \"cssSelector\"\n  )\n]\n"
         "} catch (error) {\n  return [null, `${error}`]\n}"},
        {"set, both flags off", [] { return set(elementNameAttribute, "name", "Ada Lovelace", false, false); },
         "return [\n  setFormFieldValue(\n    String.raw`name`,\n    \"elementNameAttribute\",\n    "
         "String.raw`Ada Lovelace`,\n    false,\n    false\n  )\n]"},
        {"set an empty value, change and submit", [] { return set(cssSelector, "#q", "", true, true); },
         "return [\n  setFormFieldValue(\n    String.raw`#q`,\n    \"cssSelector\",\n    String.raw``,\n    true,\n    "
         "true\n  )\n]"},
        {"set, submit alone", [] { return set(elementIDAttribute, "agree", "yes", false, true); },
         "return [\n  setFormFieldValue(\n    String.raw`agree`,\n    \"elementIDAttribute\",\n    String.raw`yes`,\n    "
         "false,\n    true\n  )\n]"},
        {"many fields by name", [] { return setMany(SetFormFields_FormFieldsSelectionOption::elementNameAttribute,
                                                    R"({"city":"Lisbon","news":"yes"})", false, false); },
         "return [\n  setFormFields(\n    {\"city\":\"Lisbon\",\"news\":\"yes\"},\n    \"elementNameAttribute\",\n    "
         "false,\n    false\n  )\n]"},
        {"many fields by selector, change only",
         [] { return setMany(SetFormFields_FormFieldsSelectionOption::cssSelector, "{}", true, false); },
         "return [\n  setFormFields(\n    {},\n    \"cssSelector\",\n    true,\n    false\n  )\n]"},
        {"wait, default limit", [] { return waitFor("#results li", WaitForElement_TimeoutOption::p10); },
         "return [\n  await waitForPageElement(\n    String.raw`#results li`,\n    10.0\n  )\n]"},
        {"wait, no wait", [] { return waitFor(" .toast ", WaitForElement_TimeoutOption::p00); },
         "return [\n  await waitForPageElement(\n    String.raw` .toast `,\n    0.0\n  )\n]"},
    };
    // SCOPED_TRACE names the failing case, since all cases share one assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.javascript(), c.expected);
    }
}

TEST(ElementActionScripts, ThePageFunctionsReceiveEveryTextExactlyAsEntered) {
    using enum FormFieldSelectionOption;
    // Backticks, backslashes and "${" would end or bend a plain raw template.
    const std::string field = "a[title=\"`x`\"] \\:y";
    // If "${globalThis.ran = 1}" were interpolated it would run instead of arriving as text. The
    // expected values show it arriving literally, with every backslash and backtick intact.
    const std::string value = "C:\\temp\\ ${globalThis.ran = 1} `q`\\";
    struct Case {
        const char* label;
        std::string javascript;
        std::string expected;
    };
    // The wait case expects 4, not "4.0", because the raw value is written as a JavaScript number
    // and JSON.stringify prints it without the fraction. In the set many case, the escape "\/"
    // arrives as a plain slash once it is parsed as an object literal.
    const std::vector<Case> cases{
        {"focus", focus(cssSelector, field), R"(["focusFormField","a[title=\"`x`\"] \\:y","cssSelector"])"},
        {"read", get(elementIDAttribute, value), R"(["getFormFieldValue","C:\\temp\\ ${globalThis.ran = 1} `q`\\","elementIDAttribute"])"},
        {"set", set(elementNameAttribute, field, value, true, false),
         R"(["setFormFieldValue","a[title=\"`x`\"] \\:y","elementNameAttribute","C:\\temp\\ ${globalThis.ran = 1} `q`\\",true,false])"},
        {"set many", setMany(SetFormFields_FormFieldsSelectionOption::elementIDAttribute,
                             R"({"a\/b":["x",1,null],"n":{"m":true}})", false, true),
         R"(["setFormFields",{"a/b":["x",1,null],"n":{"m":true}},"elementIDAttribute",false,true])"},
        {"wait", waitFor(value, WaitForElement_TimeoutOption::p04),
         R"(["waitForPageElement","C:\\temp\\ ${globalThis.ran = 1} `q`\\",4])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(callSeenByThePage(c.javascript), c.expected);
    }
}

// formFieldsJSONText rewrites the file's JSON without whitespace. It keeps key order, writes "/"
// as "\/", and leaves non-ASCII text and U+2028 as they are.
TEST(ElementActionScripts, TheDictionaryReachesThePageAsCompactJSON) {
    struct Case {
        const char* label;
        std::string file;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"an object, written compactly in its own order", "{\n  \"city\" : \"Lisbon\",\n  \"age\" : 42, \"ok\": true\n}",
         R"({"city":"Lisbon","age":42,"ok":true})"},
        {"nested values and null stay", R"({"z": null, "n": {"m": [1, 2.5, null], "a": 0}})", R"({"z":null,"n":{"m":[1,2.5,null],"a":0}})"},
        {"a top-level array", R"(["first", "second"])", R"(["first","second"])"},
        {"a slash is written escaped", R"({"url": "https://example.com/"})", R"({"url":"https:\/\/example.com\/"})"},
        {"text beyond ASCII and line separators", "{\"name\": \"Zo\u00eb\u2028\"}", "{\"name\":\"Zo\u00eb\u2028\"}"},
        {"empty", "{}", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto text = formFieldsJSONText(c.file);
        // A failed conversion ends the test here, before *text is dereferenced.
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.expected);
    }
}

// Each of these is refused with the same unreadable case. The list covers empty or non-JSON text;
// a bare string, number, boolean or null; unclosed or trailing text; a number beyond double range;
// single quotes; an invalid UTF-8 byte; and nesting 300 arrays deep.
TEST(ElementActionScripts, OnlyAJSONObjectOrArrayIsADictionary) {
    const std::vector<std::string> files{"", "not json", "\"a string\"", "42", "true", "null", "{\"a\": 1",
                                         "{\"a\": 1} x", "{\"big\": 1e400}", "{'a': 1}", "{\"a\": \"\xff\"}",
                                         // Nested deeper than any JSON taken from outside may be.
                                         "{\"a\": " + std::string(300, '[') + std::string(300, ']') + "}"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto text = formFieldsJSONText(file);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), FormFieldsDictionaryError{FormFieldsDictionaryError::Case::unreadable});
    }
}
