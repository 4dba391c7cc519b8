/*
 * Checks the page helper library's text and behaviour outside a browser, in a standalone
 * JavaScript context with no page. It covers parsing, the opening and ending, where and how each
 * function is declared, the backslash count and how cssSelectorFor builds selectors. Cases that
 * evaluate first load the library as the tab file carries it, with backslashes doubled, in a fresh
 * context.
 */
#include "RunningAppleScript/ScriptTexts.h"

#include "support/JavaScriptContext.h"
#include "support/ScriptTextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace navorel;
using namespace navorel::testing;

namespace {

// The library as the tab file carries it.
std::string libraryInTab() { return withDoubledBackslashes(pageHelperLibrary); }

// Listed in the order the library declares them; the declaration test checks the positions against
// this order.
const std::vector<std::string> functionNames{
    "getAllLinks",        "getAllImages",     "cssSelectorFor",      "getFormFieldValue",
    "focusFormField",     "setFormFieldValue", "setFormFields",      "clickLinkLabelled",
    "clickPageElement",   "scrollToPageElement", "waitForPageElement", "getSelectionAsHTML"};

}  // namespace

// The wrapped form mirrors a tab run, with the library inside try within an async function. Its
// declarations must also be legal there, with an await following them.
TEST(PageHelperLibrary, ParsesAloneAndInsideTheAsynchronousWrapperOfATabRun) {
    JavaScriptContext context;
    EXPECT_EQ(context.syntaxError(pageHelperLibrary), std::nullopt);
    EXPECT_EQ(context.syntaxError(libraryInTab()), std::nullopt);
    const auto wrapped = "(async function() {\n  try {\n    " + libraryInTab() +
                         "\n    return [await waitForPageElement('#x', 0)]\n  } catch (error) {\n"
                         "    return error.toString()\n  }\n})()";
    EXPECT_EQ(context.syntaxError(wrapped), std::nullopt);
}

TEST(PageHelperLibrary, OpensWithUseStrictAndEndsWithOneLineFeed) {
    EXPECT_TRUE(pageHelperLibrary.starts_with("\"use strict\";"));
    EXPECT_TRUE(pageHelperLibrary.ends_with("\n"));
    EXPECT_FALSE(pageHelperLibrary.ends_with("\n\n"));
}

TEST(PageHelperLibrary, DeclaresItsTwelveFunctionsInOrderWithOnlyTheWaitAsynchronous) {
    const std::string_view text = pageHelperLibrary;
    std::size_t previous = 0;
    for (const auto& name : functionNames) {
        // Searching with a leading line feed matches only declarations that start a line; each
        // must come after the one before it.
        const auto declaration = (name == "waitForPageElement" ? "\nasync function " : "\nfunction ") + name + "(";
        const auto at = text.find(declaration);
        ASSERT_NE(at, std::string_view::npos) << declaration;
        EXPECT_GT(at, previous) << name << " is out of order";
        previous = at;
    }
    JavaScriptContext context;
    ASSERT_TRUE(context.evaluate(libraryInTab()).has_value());
    for (const auto& name : functionNames) {
        // constructor.name is "AsyncFunction" for an async function and "Function" for a plain
        // one.
        EXPECT_EQ(context.evaluate(name + ".constructor.name"),
                  name == "waitForPageElement" ? "AsyncFunction" : "Function")
            << name;
    }
}

TEST(PageHelperLibrary, HoldsOneBackslashWhichTheTabFileDoubles) {
    EXPECT_EQ(std::ranges::count(pageHelperLibrary, '\\'), 1);
    // The one backslash sits in the quote escape; doubled, '\\"' is JavaScript for a backslash
    // followed by a quote.
    EXPECT_NE(libraryInTab().find(R"(.replace(/"/g, '\\"'))"), std::string::npos);
}

// Only the value is escaped. "C:\\temp\\new" is the value C:\temp\new, and each backslash is
// doubled in the selector. 'q\\"' is q\", which gives q\\\": the backslash doubled, then the quote
// escaped. cssSelector text passes through as given, and 42 becomes "42".
TEST(PageHelperLibrary, SelectorForAFieldEscapesQuotesAndBackslashesOfTheValueOnly) {
    struct Case {
        std::string call;
        std::string selector;
    };
    // Values are given as JavaScript source; the selector is what the page's
    // selector engine receives.
    for (const auto& [call, selector] : std::vector<Case>{
             {R"(cssSelectorFor("email", "elementNameAttribute"))", R"([name="email"])"},
             {R"(cssSelectorFor("main-search", "elementIDAttribute"))", R"([id="main-search"])"},
             {R"(cssSelectorFor('a"b', "elementNameAttribute"))", R"([name="a\"b"])"},
             {R"(cssSelectorFor("form > input[type=text]", "cssSelector"))", R"(form > input[type=text])"},
             {R"(cssSelectorFor('a"b', "cssSelector"))", R"(a"b)"},
             {R"(cssSelectorFor("C:\\temp\\new", "elementIDAttribute"))", R"([id="C:\\temp\\new"])"},
             {R"(cssSelectorFor("ends\\", "elementNameAttribute"))", R"([name="ends\\"])"},
             {R"(cssSelectorFor('q\\"', "elementNameAttribute"))", R"([name="q\\\""])"},
             {R"(cssSelectorFor("${1+1}`", "elementNameAttribute"))", R"([name="${1+1}`"])"},
             {R"(cssSelectorFor(42, "elementIDAttribute"))", R"([id="42"])"}}) {
        // A fresh context per case keeps one call from affecting the next.
        JavaScriptContext context;
        ASSERT_TRUE(context.evaluate(libraryInTab()).has_value());
        EXPECT_EQ(context.evaluate(call), selector) << call;
    }
}

TEST(PageHelperLibrary, SelectorForAnUnknownStrategyThrows) {
    JavaScriptContext context;
    ASSERT_TRUE(context.evaluate(libraryInTab()).has_value());
    // The thrown error reaches the test as the unexpected text of its message.
    EXPECT_EQ(context.evaluate(R"(cssSelectorFor("x", "elementClassAttribute"))"),
              std::unexpected(std::string("Error: Invalid target strategy")));
}
