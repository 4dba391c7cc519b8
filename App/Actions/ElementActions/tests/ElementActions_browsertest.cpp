// The form field and wait actions run whole against a private headless
// Chromium: their scripts composed with the shipped template, family library
// and page library, run by the interpreter, and checked against the page.
#include "support/ChromiumActionTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace navorel;
using namespace navorel::testing;
using nlohmann::json;

namespace {

// The page records the change events that scripts dispatch (not those of
// the browser's own, when the focus leaves a typed-in field), the typing the
// editing commands cause and the forms submitted, instead of leaving.
constexpr std::string_view formPage = R"HTML(<!doctype html>
<title>Form</title>
<script>
window.changes = [];
window.typed = [];
window.submitted = [];
HTMLFormElement.prototype.submit = function() { window.submitted.push(this.id); };
document.addEventListener("change", event => { if (!event.isTrusted) window.changes.push(event.target.name); }, true);
document.addEventListener("input", event => window.typed.push(event.target.name), true);
</script>
<form id="profile">
  <input type="text" name="city" value="Lisbon">
  <input type="email" id="mail" name="mail">
  <input type="checkbox" name="news" checked>
  <input type="radio" name="size" value="s"><input type="radio" name="size" value="m" checked><input type="radio" name="size" value="l">
  <select name="colour"><option value="red">Red</option><option value="green" selected>Green</option></select>
  <textarea name="notes">first line</textarea>
</form>
<input type="text" name="loose" value="outside">
)HTML";

// "#late" turns up a while after the page has loaded; "#never" never does.
constexpr std::string_view latePage = R"HTML(<!doctype html>
<title>Late</title>
<div id="hiddenOne" hidden>hidden</div>
<script>
setTimeout(() => {
  const late = document.createElement("p");
  late.id = "late";
  late.textContent = "here now";
  document.body.appendChild(late);
}, 1200);
</script>
)HTML";

class ElementActionsBrowserTest : public ChromiumActionTest<> {
protected:
    static void SetUpTestSuite() {
        ChromiumActionTest::SetUpTestSuite();
        pages->setPage("/form", {.body = std::string(formPage)});
        pages->setPage("/late", {.body = std::string(latePage)});
    }

    json answer(const std::string& action, const BrowserTabEntity& tab, json parameters) {
        const auto outcome = run(action, tab, std::move(parameters));
        EXPECT_TRUE(outcome) << toJSON(outcome.error());
        return outcome ? outcome->value().value_or(json()) : json();
    }
};

} // namespace

TEST_F(ElementActionsBrowserTest, ReadFieldsOfEveryKindAndFocusOne) {
    const auto form = openPage("/form", "Form");
    struct Read {
        const char* mode;
        const char* field;
        json expected;
    };
    for (const auto& read : {Read{"elementNameAttribute", "city", "Lisbon"},
                             Read{"elementNameAttribute", "news", "checked"},
                             // Any radio of the group reads the checked one.
                             Read{"cssSelector", "[name=size][value=s]", "m"},
                             Read{"elementNameAttribute", "colour", "green"},
                             Read{"elementNameAttribute", "notes", "first line"},
                             Read{"elementIDAttribute", "mail", ""},
                             Read{"elementNameAttribute", "nowhere", ""}}) {
        SCOPED_TRACE(read.field);
        EXPECT_EQ(answer("QxNv_Release_GetFormFieldValue", form,
                         {{"formFieldSelection", read.mode}, {"fieldTargetSpec", read.field}}),
                  read.expected);
    }

    EXPECT_EQ(answer("QxNv_Release_FocusFormField", form, {{"formFieldSelection", "elementIDAttribute"}, {"targetField", "mail"}}),
              true);
    EXPECT_EQ(pageValue(form, "document.activeElement.id"), "mail");
    EXPECT_EQ(answer("QxNv_Release_FocusFormField", form, {{"targetField", "nowhere"}}), false);
    EXPECT_EQ(pageValue(form, "document.activeElement.id"), "mail");
}

TEST_F(ElementActionsBrowserTest, SetFieldsOneByOneAsAPersonWould) {
    const auto form = openPage("/form", "Form");

    // Typed into the field, so the page sees input; the change event only when asked.
    EXPECT_EQ(answer("QxNv_Release_SetFormFieldValue", form,
                     {{"targetField", "city"}, {"newValue", "Porto `${x}` \\o/"}, {"shouldFireChangeEvent", true}}),
              true);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=city]').value"), "Porto `${x}` \\o/");
    EXPECT_EQ(pageValue(form, "window.typed.includes('city')"), true);
    EXPECT_EQ(pageValue(form, "window.changes"), json::array({"city"}));

    EXPECT_EQ(answer("QxNv_Release_SetFormFieldValue", form, {{"targetField", "news"}, {"newValue", "no"}}), true);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=news]').checked"), false);
    EXPECT_EQ(answer("QxNv_Release_SetFormFieldValue", form, {{"targetField", "size"}, {"newValue", "l"}}), true);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=size]:checked').value"), "l");
    EXPECT_EQ(answer("QxNv_Release_SetFormFieldValue", form, {{"targetField", "size"}, {"newValue", "xl"}}), false);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=size]:checked').value"), "l");
    EXPECT_EQ(pageValue(form, "window.changes"), json::array({"city"}));

    EXPECT_EQ(answer("QxNv_Release_SetFormFieldValue", form,
                     {{"formFieldSelection", "cssSelector"}, {"targetField", "form select"}, {"newValue", "red"},
                      {"shouldSubmitParentForm", true}}),
              true);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=colour]').value"), "red");
    EXPECT_EQ(pageValue(form, "window.submitted"), json::array({"profile"}));
}

TEST_F(ElementActionsBrowserTest, SetSeveralFieldsFromADictionary) {
    const auto form = openPage("/form", "Form");
    const std::string dictionary = R"({"city": "Faro", "news": "YES", "size": "s", "colour": ["red"],
                                       "notes": "two\nlines", "mail": "ada@example.com"})";

    EXPECT_EQ(answer("QxNv_Release_SetFormFields", form,
                     {{"inputDict", IntentFile{"fields.json", "public.json", dictionary}.toJSON()},
                      {"shouldFireChangeEvent", true},
                      {"shouldSubmitParentForm", true}}),
              true);

    EXPECT_EQ(pageValue(form, "[...document.forms.profile.elements].map(e => e.type === 'checkbox' || e.type === 'radio' ? "
                              "e.checked : e.value)"),
              json::array({"Faro", "ada@example.com", true, true, false, false, "red", "two\nlines"}));
    // Every field changed once; the form submitted once, after the last field.
    EXPECT_EQ(pageValue(form, "window.changes.length"), 6);
    EXPECT_EQ(pageValue(form, "window.submitted"), json::array({"profile"}));

    // A key without its field fails that entry only.
    EXPECT_EQ(answer("QxNv_Release_SetFormFields", form,
                     {{"inputDict", IntentFile{"fields.json", "public.json", R"({"loose": "changed", "nowhere": 1})"}
                                        .toJSON()}}),
              false);
    EXPECT_EQ(pageValue(form, "document.querySelector('[name=loose]').value"), "changed");
}

TEST_F(ElementActionsBrowserTest, WaitForAnElementThatComesLateAndForOneThatNeverComes) {
    const auto late = openPage("/late", "Late");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(answer("QxNv_Release_WaitForElement", late, {{"cssSelector", "#late"}, {"timeout", "4.0"}}), true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(pageValue(late, "document.getElementById('late').textContent"), "here now");

    // Present but hidden never counts.
    EXPECT_EQ(answer("QxNv_Release_WaitForElement", late,
                     {{"cssSelector", "#hiddenOne"}, {"timeout", "0.0"}, {"onFailure", "returnFalse"}}),
              false);

    // Without a wait the page gives up after its first look, well inside the
    // second the script polls for its answer.
    const auto never = run("QxNv_Release_WaitForElement", late, {{"cssSelector", "#never"}, {"timeout", "0.0"}});
    ASSERT_FALSE(never);
    const auto* error = std::get_if<ActionError>(&never.error());
    ASSERT_NE(error, nullptr) << toJSON(never.error());
    EXPECT_EQ(error->code, "pageElementNotFound");
}

// A selector the page refuses is a failure naming the page's reason, never a
// field's value.
TEST_F(ElementActionsBrowserTest, ASelectorThePageRefusesIsAnError) {
    const auto form = openPage("/form", "Form");
    struct Refused {
        const char* mode;
        const char* field;
    };
    for (const auto& refused : {Refused{"elementNameAttribute", "two\nlines"}, Refused{"elementIDAttribute", "mail\n"},
                                Refused{"cssSelector", "input[name="}}) {
        SCOPED_TRACE(refused.field);
        const auto outcome = run("QxNv_Release_GetFormFieldValue", form,
                                 {{"formFieldSelection", refused.mode}, {"fieldTargetSpec", refused.field}});
        ASSERT_FALSE(outcome) << outcome->value().value_or(json()).dump();
        const json error = toJSON(outcome.error());
        EXPECT_EQ(error.value("code", ""), "syntaxException") << error.dump();
        EXPECT_THAT(error.value("message", ""), ::testing::HasSubstr("is not a valid selector")) << error.dump();
    }
}

// The dictionary's order is the order the fields are filled in: it decides
// what is typed first and which field's form submits.
TEST_F(ElementActionsBrowserTest, FieldsAreFilledInTheDictionarysOrder) {
    const auto form = openPage("/form", "Form");
    const std::string dictionary = R"({"notes": "n", "mail": "m@example.com", "loose": "l", "city": "c"})";

    EXPECT_EQ(answer("QxNv_Release_SetFormFields", form,
                     {{"inputDict", IntentFile{"fields.json", "public.json", dictionary}.toJSON()},
                      {"shouldFireChangeEvent", true}}),
              true);

    EXPECT_EQ(pageValue(form, "window.changes"), json::array({"notes", "mail", "loose", "city"}));
}
