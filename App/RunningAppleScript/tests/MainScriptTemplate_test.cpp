/*
 * Checks the line structure of mainScriptTemplate using the codeLines, handlerBody, handlerHeads
 * and placeholdersIn helpers. The tests cover the seven-line header, the order of the handlers and
 * their closing lines, and the three-item reply shape. They also check the exact set of
 * placeholders, the JSON writing steps, the reading of the JavaScript file, the window lookup, the
 * detailed tab record and the ready-state wait. One test takes the selection JavaScript out of its
 * AppleScript string and parses it to confirm it is valid.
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
using ::testing::ElementsAre;

namespace {

// The main handler's name is still a placeholder in the template; the tests use it both to find
// that handler's body and to skip it.
const std::string mainHandler = "__MAIN_HANDLER_NAME__";

}  // namespace

TEST(MainScriptTemplate, OpensWithTheSevenHeaderLines) {
    const auto lines = codeLines(mainScriptTemplate);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 7),
                ElementsAre("use AppleScript version \"2.4\"", "use scripting additions", "use framework \"Foundation\"",
                            "property CA : a reference to current application",
                            "property NSJSONSerialization : a reference to CA's NSJSONSerialization",
                            "property NSMutableDictionary : a reference to CA's NSMutableDictionary",
                            "property NSString : a reference to CA's NSString"));
    // Index 7 is the eighth code line, right after the seven header lines checked above.
    EXPECT_EQ(lines[7], "on __MAIN_HANDLER_NAME__(__ARGKEYS__)") << "the main handler follows the header";
}

TEST(MainScriptTemplate, MainHandlerRunsTheActionLinesInsideTheBrowserAndFailsWithCodeZeroWhenTheyDoNotReply) {
    // The empty third argument is passed only for the main handler, which the loop below also
    // skips when it looks for an end line carrying a handler's own name. If the action lines
    // finish without returning, the handler falls through to failure(0).
    EXPECT_THAT(handlerBody(mainScriptTemplate, mainHandler, ""),
                ElementsAre("tell application id \"__MAIN_RECEIVER_ID__\"", "__APPLESCRIPT__", "end tell",
                            "return failure(0)"));
}

TEST(MainScriptTemplate, HandlersComeInTheirOrderAndEachClosesWithItsOwnName) {
    EXPECT_THAT(handlerHeads(mainScriptTemplate),
                ElementsAre("on __MAIN_HANDLER_NAME__(__ARGKEYS__)", "on success(listOfReturnValues)",
                            "on failure(appleScriptRuntimeErrorValue)", "on jsonStringify(dataStructure)",
                            "on replaceNullsWithMissingValues(input)", "on replaceNullsInList(input)",
                            "on replaceNullsInRecord(input)", "on isNull(var)",
                            "on splitString(inputString, delimiter)", "on readJavascriptTempFile()",
                            "on executeJavascriptTempFileInTab(nativeTab)", "on makeDetailedBrowserTabDataForID(tabID)", "on pageTextBounded(expression)",
                            "on findNativeWindowWithID(windowID)", "on waitForTabReadyState(nativeTab, readyState)"));
    for (const auto& head : handlerHeads(mainScriptTemplate)) {
        // Drops "on " and cuts at "(", so "on success(listOfReturnValues)" gives "success".
        const auto name = head.substr(3, head.find('(') - 3);
        if (name == mainHandler) continue;
        EXPECT_FALSE(handlerBody(mainScriptTemplate, name).empty()) << "no \"end " << name << "\" for " << head;
    }
}

TEST(MainScriptTemplate, RepliesAreThreeItemsWithTheBrowserVersionInTheMiddle) {
    // This is the {flag, version, JSON payload} shape that the detection tests build with
    // detectionReply.
    EXPECT_THAT(handlerBody(mainScriptTemplate, "success"),
                ElementsAre("return {true, my getBrowserVersionString(), jsonStringify(listOfReturnValues)}"));
    EXPECT_THAT(handlerBody(mainScriptTemplate, "failure"),
                ElementsAre("return {false, my getBrowserVersionString(), appleScriptRuntimeErrorValue}"));
}

TEST(MainScriptTemplate, HoldsExactlyThePlaceholdersThatCompositionFills) {
    EXPECT_THAT(placeholdersIn(mainScriptTemplate),
                ElementsAre("__APPLESCRIPT__", "__ARGKEYS__", "__BROWSER_BUNDLE_ID__", "__JAVASCRIPT_PATH__",
                            "__MAIN_HANDLER_NAME__", "__MAIN_RECEIVER_ID__", "__PAGE_TEXT_UNITS__"));
    for (const auto& name : {"makeDetailedBrowserTabDataForID", "findNativeWindowWithID"}) {
        const auto body = handlerBody(mainScriptTemplate, name);
        // Each of the two lookups must tell the browser exactly once, through the bundle
        // placeholder.
        EXPECT_TRUE(std::ranges::count(body, "tell application id \"__BROWSER_BUNDLE_ID__\"") == 1) << name;
    }
}

TEST(MainScriptTemplate, EndsWithALineFeedSoTheFamilyLibraryStartsOnItsOwnLine) {
    // Without the final line feed, appended library text would continue the template's last line.
    EXPECT_TRUE(mainScriptTemplate.ends_with("\n"));
}

TEST(MainScriptTemplate, OnlyTheMainHandlerLeavesItsReplyForCompositionToRewrite) {
    // Composition turns "return success(" and "return failure(" into calls
    // with "my"; handlers of the template write it themselves.
    std::vector<std::string> bare;
    for (const auto& line : codeLines(mainScriptTemplate)) {
        if (line.find("return success(") != std::string::npos || line.find("return failure(") != std::string::npos) {
            bare.push_back(line);
        }
    }
    // Template handlers write "return my success(", which does not contain "return success(", so
    // only the main handler's fallback line matches.
    EXPECT_THAT(bare, ElementsAre("return failure(0)"));
}

TEST(MainScriptTemplate, WritesJsonPrettyPrintedWithFragmentsAfterSwappingNulls) {
    // Nulls are swapped for missing value before NSJSONSerialization is called; the interpreter
    // test that skips this step fails inside the writer.
    EXPECT_THAT(handlerBody(mainScriptTemplate, "jsonStringify"),
                ElementsAre("set currentApp to current application", "set utf8 to NSUTF8StringEncoding of currentApp",
                            "set ds to my replaceNullsWithMissingValues(dataStructure)",
                            "set jsonData to NSJSONSerialization's dataWithJSONObject:ds options:5 |error|:(missing value)",
                            "set jsonString to NSString's alloc()'s initWithData:jsonData encoding:utf8",
                            "return jsonString as text"));
    // isNull answers false rather than raising when the class comparison itself fails.
    EXPECT_THAT(handlerBody(mainScriptTemplate, "isNull"),
                ElementsAre("try", "return class of var is class of null", "on error", "return false", "end try"));
}

TEST(MainScriptTemplate, ReadsTheJavascriptFileAndNamesItsPathWhenItCannot) {
    const auto reader = handlerBody(mainScriptTemplate, "readJavascriptTempFile");
    EXPECT_THAT(reader, ::testing::Contains("set fileRef to open for access \"__JAVASCRIPT_PATH__\""));
    EXPECT_THAT(reader, ::testing::Contains("set jsCode to read fileRef as «class utf8»"));
    // The error text carries the path; the interpreter tests expect a raise with this text to end
    // with -2700.
    EXPECT_THAT(reader, ::testing::Contains("error \"Could not read JS file at: __JAVASCRIPT_PATH__\""));
    EXPECT_EQ(reader.back(), "return jsCode");
    EXPECT_THAT(handlerBody(mainScriptTemplate, "executeJavascriptTempFileInTab"),
                ElementsAre("return my executeJavascriptInTab(my readJavascriptTempFile() as «class utf8», nativeTab)"));
}

TEST(MainScriptTemplate, WindowLookupAnswersNullInsteadOfRaising) {
    // Any failure inside the tell, including an unknown window id, becomes null rather than an
    // error.
    EXPECT_THAT(handlerBody(mainScriptTemplate, "findNativeWindowWithID"),
                ElementsAre("try", "tell application id \"__BROWSER_BUNDLE_ID__\"", "return window id windowID",
                            "end tell", "on error", "return null", "end try"));
}

TEST(MainScriptTemplate, DetailedTabRecordFillsTheFourPageFieldsInOrder) {
    const auto body = handlerBody(mainScriptTemplate, "makeDetailedBrowserTabDataForID");
    std::vector<std::string> fills;
    for (const auto& line : body) {
        if (line.starts_with("set ") && line.find(" of browserTabData to ") != std::string::npos) {
            // Takes the word between "set " and the next space, so "set textContent of
            // browserTabData to ..." gives "textContent".
            fills.push_back(line.substr(4, line.find(' ', 4) - 4));
        }
    }
    EXPECT_THAT(fills, ElementsAre("pageSelectionText", "pageSelectionHTML", "htmlContent", "textContent"));
    EXPECT_THAT(body, ::testing::Contains("set browserTabData to my makeBrowserTabData(nativeTab, nativeWindow, null)"));
    EXPECT_THAT(body, ::testing::Contains("return null"));
    EXPECT_EQ(body.back(), "return browserTabData");
}

TEST(MainScriptTemplate, SelectionExpressionIsValidJavascriptOnceTheScriptReadsIt) {
    const auto body = handlerBody(mainScriptTemplate, "makeDetailedBrowserTabDataForID");
    const auto line = std::ranges::find_if(body, [](const std::string& l) {
        return l.starts_with("set pageSelectionHTML of browserTabData to ");
    });
    ASSERT_NE(line, body.end());
    // The JavaScript is read the way the script would read the AppleScript string literal, so the
    // quoted selectors must survive the AppleScript escaping and still parse.
    const auto javascript = appleScriptStringAfter(*line, "executeJavascriptInTab(");
    EXPECT_TRUE(javascript.find(R"(n.querySelectorAll('a[href^="/"]'))") != std::string::npos) << javascript;
    EXPECT_TRUE(javascript.find(R"(n.querySelectorAll('img[src^="/"]'))") != std::string::npos) << javascript;
    EXPECT_EQ(JavaScriptContext().syntaxError(javascript), std::nullopt);
}

TEST(MainScriptTemplate, ReadyStateWaitChecksFortyTimesHalfASecondApartAndRepliesItself) {
    const auto body = handlerBody(mainScriptTemplate, "waitForTabReadyState");
    // A 20-second timeout polled every 0.5 seconds allows 40 checks; the readiness states come in
    // two sets, one that also accepts "interactive" and one that accepts only "complete".
    for (const auto& expected :
         {"set timeoutInSeconds to 20", "set intervalInSeconds to 0.5", "set timeSpentInSeconds to 0",
          "set readyStates to {\"interactive\", \"complete\"}", "set readyStates to {\"complete\"}",
          "repeat until timeSpentInSeconds >= timeoutInSeconds",
          "if (my executeJavascriptInTab(\"document.readyState\", nativeTab)) is in readyStates then",
          "return my success(true)", "delay intervalInSeconds",
          "set timeSpentInSeconds to timeSpentInSeconds + intervalInSeconds"}) {
        EXPECT_THAT(body, ::testing::Contains(expected));
    }
    // After a timeout the handler replies success(false) itself instead of raising an error or
    // calling failure.
    EXPECT_EQ(body.back(), "return my success(false)");
}
