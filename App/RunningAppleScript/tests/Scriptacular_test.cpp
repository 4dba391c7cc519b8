/*
 * Checks how Scriptacular turns an action's AppleScript lines, its arguments sorted by key and
 * optional page JavaScript into one script text, and how it wraps that JavaScript into the file a
 * tab runs. Most tests compose against small fixture texts that use the same placeholders, so
 * every expected line can be written out in full; the ShippedTexts tests compose with the shipped
 * template and libraries instead. The JavaScript tests run the wrapped file in a JavaScriptCore
 * context and read back the globals the page would be left with. Composition goes through the
 * Applescript record, which reaches its runner through a weak reference, so the runner from create
 * must still be alive when compose or javascriptExecutionCode runs.
 */
#include "RunningAppleScript/Scriptacular.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "RunningAppleScript/ScriptTexts.h"
#include "support/ScriptTextLines.h"

#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <set>

using namespace navorel;

namespace {
// Template fixture with the same placeholders as the shipped template: the handler name, its
// argument keys, the receiver's bundle identifier, the action's lines and the JavaScript path. The
// expected texts below show that composition drops its comment-only line and its blank lines and
// turns `return failure(0)` into `return my failure(0)`.
constexpr std::string_view fixtureTemplate = R"(use AppleScript version "2.4"
-- The entry that the event calls
on __MAIN_HANDLER_NAME__(__ARGKEYS__)
    tell application id "__MAIN_RECEIVER_ID__"
        __APPLESCRIPT__
    end tell
    return failure(0)
end

on success(listOfReturnValues)
    return {true, my getBrowserVersionString(), jsonStringify(listOfReturnValues)}
end success

on readJavascriptTempFile()
    set fileRef to open for access "__JAVASCRIPT_PATH__"
    error "Could not read JS file at: __JAVASCRIPT_PATH__"
end readJavascriptTempFile

)";

// Safari family fixture; composition fills __BROWSER_BUNDLE_ID__ and appends this text directly
// after the template's last code line.
constexpr std::string_view fixtureSafariLibrary = R"(-- Safari family
on getBrowserVersionString()
    tell application id "__BROWSER_BUNDLE_ID__" to return version
end getBrowserVersionString
)";

// Chromium family fixture, told apart from the Safari one only by its trailing comment, which the
// library-choice test searches for; that inline comment survives composition.
constexpr std::string_view fixtureChromiumLibrary = R"(-- Chromium family
on getBrowserVersionString()
    tell application id "__BROWSER_BUNDLE_ID__" to return version -- of the running build
end getBrowserVersionString
)";

// One backslash, as in a selector builder that escapes double quotes.
constexpr std::string_view fixturePageLibrary = "function quoted(s) { return s.replace(/\"/g, '\\\"') }\n";

// Passed positionally in the order template, Safari library, Chromium library, page library.
const Scriptacular::Texts fixtureTexts{fixtureTemplate, fixtureSafariLibrary, fixtureChromiumLibrary,
                                       fixturePageLibrary};

// Only the action's lines, to see exactly what composition does to them.
const Scriptacular::Texts bareTexts{"__APPLESCRIPT__\n", "", "", ""};

// Bundle identifier first, display name second; only the identifier ends up in the composed
// script.
const TargetContext chromeContext("com.google.chrome", "Google Chrome");
const TargetContext safari("com.apple.safari", "Safari");

// Shortcut for create with isStandaloneApplescript false; the target defaults to Chrome, so the
// Chromium library is appended.
std::shared_ptr<Scriptacular> runner(std::string applescript, Scriptacular::Arguments args = {},
                                     std::string javascript = "", TargetContext target = chromeContext) {
    return Scriptacular::create(std::move(applescript), std::move(args), std::move(javascript), std::move(target),
                                false);
}

// Composes exactly as a run would, from the runner's sorted argument pairs and its JavaScript
// record; tests pass bareTexts to see the action's lines on their own.
std::string composed(const Scriptacular& r, const Scriptacular::Texts& texts = fixtureTexts) {
    return r.applescript.compose(r.argsSorted, r.javascript, texts);
}

// Reads the round count from the first `repeat N times` in a polling block: find gives the index
// of `repeat `, its seven characters are skipped, and stoi parses the digits, so `repeat 6 times`
// gives 6.
int roundsOf(const std::string& block) {
    const auto at = block.find("repeat ");
    return std::stoi(block.substr(at + 7));
}

// Current time on the same scale as runtimeFilesBasename, made by subtracting a fixed offset from
// the Unix epoch count; the creation test takes one reading before create and one after it.
double secondsSinceReferenceDateNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 978307200.0;
}
} // namespace

// Traces a full composition: arguments {b, a} become the parameters `(a, b)`, the action loses its
// indentation, blank and comment-only lines and trailing spaces, keeps its inline comment, and
// each `return success(` gains `my`. __JAVASCRIPT_PATH__ stays as it is because there is no
// JavaScript.
TEST(ScriptacularComposition, ChromiumFrontWindowActionWithArguments) {
    const auto r = runner(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                              "\n  set x to FRONT_TAB_ID -- the tab  \n\t\n   -- a whole comment line\nreturn success(x)",
                          {{"b", "2"}, {"a", "1"}});
    // The expected lines carry no indentation at all, since the template's own lines are cleaned
    // the same way as the action's.
    const std::string expected = "use AppleScript version \"2.4\"\n"
                                 "on " + r->applescript.mainHandlerName + "(a, b)\n"
                                 "tell application id \"com.google.chrome\"\n"
                                 "if (count of windows) is 0 then\n"
                                 "return my failure(2)\n"
                                 "end if\n"
                                 "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()\n"
                                 "set x to FRONT_TAB_ID -- the tab\n"
                                 "return my success(x)\n"
                                 "end tell\n"
                                 "return my failure(0)\n"
                                 "end\n"
                                 "on success(listOfReturnValues)\n"
                                 "return {true, my getBrowserVersionString(), jsonStringify(listOfReturnValues)}\n"
                                 "end success\n"
                                 "on readJavascriptTempFile()\n"
                                 "set fileRef to open for access \"__JAVASCRIPT_PATH__\"\n"
                                 "error \"Could not read JS file at: __JAVASCRIPT_PATH__\"\n"
                                 "end readJavascriptTempFile\n"
                                 "on getBrowserVersionString()\n"
                                 "tell application id \"com.google.chrome\" to return version -- of the running build\n"
                                 "end getBrowserVersionString";
    EXPECT_EQ(composed(*r), expected);
}

// With JavaScript, the __JAVASCRIPT_EXECUTION_CODE__ in frontTabJavascriptPayload expands into a
// run-then-poll block. The file runs once, and a one-item list answered at once is returned
// directly. Otherwise the default 1 s wait gives 6 rounds of checking the canary global, reading
// the result global or -1, deleting it once read and waiting 0.2 s, ending in failure(8).
TEST(ScriptacularComposition, SafariFrontTabJavascriptRun) {
    const auto r = runner(frontTabJavascriptPayload() + "\nreturn success()", {}, "return document.title", safari);
    // Setting tempJavascriptURL before composing puts this path into both reader lines in place of
    // __JAVASCRIPT_PATH__.
    r->tempJavascriptURL = "/home/ada/.local/share/navorel/Scripts/Temp/787654321.25.js";
    // The canary and result global names are drawn per runner, so the expected text is built from
    // them instead of being written out.
    const std::string& canary = r->javascript.canaryVarName;
    const std::string& result = r->javascript.resultVarName;
    const std::string expected =
        "use AppleScript version \"2.4\"\n"
        "on " + r->applescript.mainHandlerName + "()\n"
        "tell application id \"com.apple.safari\"\n"
        "if (count of windows) is 0 then\n"
        "return my failure(2)\n"
        "end if\n"
        "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()\n"
        "set nativeTab to FRONT_TAB\n"
        "set started to my executeJavascriptTempFileInTab(nativeTab)\n"
        "if class of started is list then\n"
        "if (count of started) is 1 then\n"
        "return my success(item 1 of started)\n"
        "end if\n"
        "end if\n"
        "repeat 6 times\n"
        "set canary to my executeJavascriptInTab(\"'' + window." + canary + "\", nativeTab)\n"
        "if canary is not \"alive\" then\n"
        "return my failure(4)\n"
        "end if\n"
        "set res to my executeJavascriptInTab(\"window." + result + " || -1\", nativeTab)\n"
        "if res is not -1 then\n"
        "my executeJavascriptInTab(\"delete window." + result + "\", nativeTab)\n"
        "return my success(res)\n"
        "end if\n"
        "delay 0.2\n"
        "end repeat\n"
        "return my failure(8)\n"
        "return my success({})\n"
        "end tell\n"
        "return my failure(0)\n"
        "end\n"
        "on success(listOfReturnValues)\n"
        "return {true, my getBrowserVersionString(), jsonStringify(listOfReturnValues)}\n"
        "end success\n"
        "on readJavascriptTempFile()\n"
        "set fileRef to open for access \"/home/ada/.local/share/navorel/Scripts/Temp/787654321.25.js\"\n"
        "error \"Could not read JS file at: /home/ada/.local/share/navorel/Scripts/Temp/787654321.25.js\"\n"
        "end readJavascriptTempFile\n"
        "on getBrowserVersionString()\n"
        "tell application id \"com.apple.safari\" to return version\n"
        "end getBrowserVersionString";
    EXPECT_EQ(composed(*r), expected);
}

// The Safari library is chosen only for com.apple.safari, compared after lower-casing; every other
// identifier here, including a Safari variant, the focussed marker and Chromium builds, gets the
// Chromium library, whose trailing comment gives it away.
TEST(ScriptacularComposition, TheSafariLibraryServesExactlyTheSafariIdentifier) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"com.apple.safari", true},
        {"Com.Apple.Safari", true}, // identifiers are kept in lower case
        {"com.apple.safaritechnologypreview", false},
        {"com.google.chrome", false},
        {"org.chromium.chromium", false},
        {".focussed", false},
    };
    for (const auto& [id, isSafari] : cases) {
        const std::string text = composed(*runner("return success()", {}, "", TargetContext(id, "Browser")));
        EXPECT_EQ(text.find("-- of the running build") == std::string::npos, isSafari) << id;
        // Both libraries put their tell line directly after the handler head, so this holds
        // whichever library was picked.
        EXPECT_NE(text.find("getBrowserVersionString()\ntell application id"), std::string::npos) << id;
    }
}

// Arguments are kept sorted by key in argsSorted, and the keys become the handler's parameters in
// that order; with no arguments the head ends in an empty pair of parentheses.
TEST(ScriptacularComposition, ArgumentKeysNameTheHandlerParametersInAscendingOrder) {
    const auto r = runner("return success()", {{"newUrl", "https://example.org"}, {"b", "2"}, {"a", "1"}});
    EXPECT_EQ(r->argsSorted, (Scriptacular::ArgumentPairs{{"a", "1"}, {"b", "2"}, {"newUrl", "https://example.org"}}));
    EXPECT_NE(composed(*r).find("on " + r->applescript.mainHandlerName + "(a, b, newUrl)\n"), std::string::npos);

    const auto none = runner("return success()");
    EXPECT_TRUE(none->argsSorted.empty());
    EXPECT_NE(composed(*none).find("on " + none->applescript.mainHandlerName + "()\n"), std::string::npos);
}

// argumentPairPrecedes compares keys only, byte by byte: two pairs with equal keys never precede
// each other whatever their values, and `Z` comes before `a`.
TEST(ScriptacularComposition, ArgumentPairOrderComparesKeysOnly) {
    using P = Scriptacular::ArgumentPair;
    EXPECT_TRUE(argumentPairPrecedes(P{"a", "9"}, P{"b", "1"}));
    EXPECT_FALSE(argumentPairPrecedes(P{"b", "1"}, P{"a", "9"}));
    EXPECT_FALSE(argumentPairPrecedes(P{"a", "1"}, P{"a", "2"}));
    // Text order: capitals before lower case.
    EXPECT_TRUE(argumentPairPrecedes(P{"Z", ""}, P{"a", ""}));
}

// Placeholders written in the action's own lines are filled too: __ARGKEYS__ with the keys,
// __MAIN_HANDLER_NAME__ with the drawn name, and __JAVASCRIPT_EXECUTION_CODE__ with the polling
// block because JavaScript is present.
TEST(ScriptacularComposition, PlaceholdersInTheActionsCodeAreReplaced) {
    const auto r = runner("set k to {__ARGKEYS__}\nmy __MAIN_HANDLER_NAME__()\n__JAVASCRIPT_EXECUTION_CODE__",
                          {{"newUrl", "x"}}, "return 1");
    r->tempJavascriptURL = "/tmp/Temp/1.5.js";
    const std::string text = composed(*r, bareTexts);
    EXPECT_EQ(text.substr(0, text.find("\nset started to my executeJavascriptTempFileInTab")),
              "set k to {newUrl}\nmy " + r->applescript.mainHandlerName + "()");
    // `window.` is seven characters long, so when the first `__` sits right after the first
    // `window.`, no double underscore is left before the page's global names.
    EXPECT_EQ(text.find("__"), text.find("window.__") + 7) << "only the page globals keep underscores";
}

// Values spliced into the action's lines and the user's own script stand in
// texts of the script; clean-up and placeholders are for the system's lines.
TEST(ScriptacularComposition, TextsInsideTheActionsLinesReachTheHostAsTheyAre) {
    // Covers each literal form the clean-up has to step over: multi-line double-quoted strings
    // holding a comment-like line and trailing spaces, an escaped quote, curly quotes, a (* *)
    // block, a |pipe| identifier and a # comment after code. Only the lone `-- a comment` line is
    // removed.
    const std::string payload = "set RETURN_VALUE to {}\n"
                                "    set s to \"line one\n    indented\n-- dashes line\n\nlast  \n\"  \n"
                                "set n to \"Work\n--\"\n"
                                "  set h to \"__MAIN_HANDLER_NAME__ __APPLESCRIPT__ __JAVASCRIPT_EXECUTION_CODE__\"\n"
                                "set r to \"return success(1) \\\" return failure(2)\"\n"
                                "set c to “curly\n  -- kept”\n"
                                "  (* a \"quoted\n   -- block *)\n"
                                "-- a comment with a \"quote\n"
                                "set b to |odd\n  name| # a \" in a comment\n"
                                "return success(s)";
    // Inside the first string, the indentation, the `--` line, the blank line and `last  ` all
    // keep their spaces; only the two spaces after the closing quote are trimmed. Placeholders and
    // `return success(` inside literals are left untouched.
    const std::string expected = "set RETURN_VALUE to {}\n"
                                 "set s to \"line one\n    indented\n-- dashes line\n\nlast  \n\"\n"
                                 "set n to \"Work\n--\"\n"
                                 "set h to \"__MAIN_HANDLER_NAME__ __APPLESCRIPT__ __JAVASCRIPT_EXECUTION_CODE__\"\n"
                                 "set r to \"return success(1) \\\" return failure(2)\"\n"
                                 "set c to “curly\n  -- kept”\n"
                                 "(* a \"quoted\n   -- block *)\n"
                                 "set b to |odd\n  name| # a \" in a comment\n"
                                 "return my success(s)";
    EXPECT_EQ(composed(*runner(payload, {}, "return 1"), bareTexts), expected);

    // The same through the shipped template: the value's lines stay inside
    // the main handler as given.
    const auto r = runner("set x to \"a\n  -- b\n\"\nreturn success(x)");
    // compose without a Texts argument uses the shipped template and family library.
    const std::string text = r->applescript.compose(r->argsSorted, r->javascript);
    EXPECT_NE(text.find("\nset x to \"a\n  -- b\n\"\nreturn my success(x)\nend tell\n"), std::string::npos) << text;
}

// JavaScript made only of spaces, tabs and newlines counts as none, so neither the path
// placeholder nor the execution placeholder is touched.
TEST(ScriptacularComposition, JavascriptPlaceholdersStayWithoutJavascript) {
    const std::string lines = "set p to \"__JAVASCRIPT_PATH__\"\n__JAVASCRIPT_EXECUTION_CODE__";
    EXPECT_EQ(composed(*runner(lines, {}, " \n\t \n"), bareTexts), lines);
    EXPECT_EQ(composed(*runner(lines), bareTexts), lines);

    // With JavaScript but no file yet, the script reads a path that cannot exist.
    const std::string text = composed(*runner("return success()", {}, "return 1"));
    // While tempJavascriptURL is unset, the path falls back to `unknown.js`.
    EXPECT_NE(text.find("set fileRef to open for access \"unknown.js\"\n"), std::string::npos) << text;
}

// A bare `return success(` or `return failure(` gains `my`, an empty `success()` becomes
// `success({})`, and lines that already say `my` are left alone; the same rewrite also fills
// __MAIN_HANDLER_NAME__.
TEST(ScriptacularComposition, ReturnsCallTheScriptsOwnHandlers) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"return success()", "return my success({})"},
        {"return success({a: 1})", "return my success({a: 1})"},
        {"return success(my jsonStringify(x))", "return my success(my jsonStringify(x))"},
        {"return failure(5)", "return my failure(5)"},
        {"return my failure(7)", "return my failure(7)"},
        {"return my success(true)", "return my success(true)"},
    };
    const auto r = runner("return success()");
    for (const auto& [line, rewritten] : cases) {
        EXPECT_EQ(r->applescript.rewriteHandlerNameAndReturns(line), rewritten) << line;
    }
    EXPECT_EQ(r->applescript.rewriteHandlerNameAndReturns("on __MAIN_HANDLER_NAME__()\nend"),
              "on " + r->applescript.mainHandlerName + "()\nend");
}

// Leading and trailing whitespace goes, including no-break, em and ideographic spaces. Lines left
// empty and lines starting with `--` vanish, while a `--` inside a string or after code stays.
TEST(ScriptacularComposition, LinesLoseIndentationCommentLinesAndBlankLines) {
    struct Case {
        std::string payload;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"    -- a comment", ""},
        {"--", ""},
        {"set a to 1 -- why a is 1", "set a to 1 -- why a is 1"},
        {"   set a to 1   ", "set a to 1"},
        {"\t", ""},
        {"\r", ""},
        {"\u00A0\u2003set a to 1\u3000", "set a to 1"},
        {"a\n\n\n  b\n\t\tc\t", "a\nb\nc"},
        {"set s to \"-- not a comment\"", "set s to \"-- not a comment\""},
    };
    for (const auto& c : cases) EXPECT_EQ(composed(*runner(c.payload), bareTexts), c.expected) << c.payload;
}

// Applescript reaches its runner through the weak scriptacular member; once the last shared_ptr is
// reset, compose and javascriptExecutionCode answer a fixed error text instead of a script.
TEST(ScriptacularComposition, ARecordWhoseRunnerIsGoneComposesNothingUsable) {
    auto r = runner(frontTabJavascriptPayload(), {}, "return 1");
    const Scriptacular::Applescript orphan = r->applescript;
    const Scriptacular::Javascript javascript = r->javascript;
    const Scriptacular::ArgumentPairs pairs = r->argsSorted;
    r.reset();
    EXPECT_EQ(orphan.compose(pairs, javascript, fixtureTexts), "Missing Scriptacular reference");
    EXPECT_EQ(orphan.javascriptExecutionCode(), "Missing Scriptacular reference");
}

// Quotes and backslashes in the bundle identifier and in the temp path are escaped, a quote as
// backslash-quote and a backslash as two backslashes, so each value stays inside a single
// AppleScript string literal.
TEST(ScriptacularComposition, IdentifiersAndPathsStayOneStringLiteral) {
    const TargetContext hostile("com.evil\" & (do shell script \"touch /tmp/owned\") & \"", "Evil");
    const auto r = runner("return success()", {}, "return 1", hostile);
    r->tempJavascriptURL = "/tmp/we\"ird\\dir/1.5.js";
    const std::string text = composed(*r);
    EXPECT_NE(text.find("tell application id \"com.evil\\\" & (do shell script \\\"touch /tmp/owned\\\") & \\\"\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("open for access \"/tmp/we\\\"ird\\\\dir/1.5.js\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error \"Could not read JS file at: /tmp/we\\\"ird\\\\dir/1.5.js\"\n"), std::string::npos);
}

// jsExecutionTimeout starts at 1 s and clamps every write into the range 1 to 25: 0.5 reads back
// as 1 and 30 reads back as 25.
TEST(ScriptacularJavascriptWait, IsClampedIntoOneToTwentyFiveSeconds) {
    const std::vector<std::pair<double, double>> cases{
        {0.0, 1.0}, {-3.0, 1.0}, {0.5, 1.0}, {1.0, 1.0}, {10.0, 10.0}, {25.0, 25.0}, {30.0, 25.0}, {40.0, 25.0}};
    for (const auto& [written, read] : cases) {
        auto r = runner("return success()");
        EXPECT_EQ(r->applescript.jsExecutionTimeout.wrappedValue(), 1.0);
        r->applescript.jsExecutionTimeout = written;
        EXPECT_EQ(r->applescript.jsExecutionTimeout.wrappedValue(), read) << written;
    }
}

// The round count is the clamped wait in fifths of a second plus one, so 1 s gives 5 + 1 = 6 and
// 25 s gives 126, while 40 s is clamped to 25 first. 1.3 s gives 7, so a partial fifth adds no
// round.
TEST(ScriptacularJavascriptWait, PollsOncePerFifthOfASecondPlusOnce) {
    const std::vector<std::pair<double, int>> cases{
        {1.0, 6}, {2.0, 11}, {10.0, 51}, {20.0, 101}, {25.0, 126}, {0.0, 6}, {40.0, 126}, {1.3, 7}};
    for (const auto& [seconds, rounds] : cases) {
        auto r = runner("return success()", {}, "return 1");
        r->applescript.jsExecutionTimeout = seconds;
        EXPECT_EQ(roundsOf(r->applescript.javascriptExecutionCode()), rounds) << seconds;
    }
}

// create keeps its inputs as given, leaves both temp URLs unset and useSystemEvents false, stamps
// runtimeFilesBasename with the creation time, and links applescript back to the new runner.
TEST(ScriptacularCreation, DrawsDistinctNamesAndKeepsItsInputs) {
    const double before = secondsSinceReferenceDateNow();
    const auto first = Scriptacular::create("return success()", {{"k", "v"}}, "return 1", chromeContext, true);
    const auto second = runner("return success()");
    const double after = secondsSinceReferenceDateNow();

    EXPECT_EQ(first->applescript.payload, "return success()");
    EXPECT_EQ(first->args, (Scriptacular::Arguments{{"k", "v"}}));
    EXPECT_EQ(first->javascript.payload, "return 1");
    EXPECT_EQ(first->targetContext, chromeContext);
    EXPECT_TRUE(first->isStandaloneApplescript);
    EXPECT_FALSE(second->isStandaloneApplescript);
    EXPECT_FALSE(first->useSystemEvents);
    EXPECT_FALSE(first->tempApplescriptURL);
    EXPECT_FALSE(first->tempJavascriptURL);
    EXPECT_EQ(first->applescript.scriptacular.lock(), first);
    EXPECT_GE(first->runtimeFilesBasename, before);
    EXPECT_LE(second->runtimeFilesBasename, after);

    // Collects each runner's handler name and its three JavaScript names without their prefixes,
    // so any repeat within one runner or across both shrinks the set below 2 × 4 = 8.
    std::set<std::string> names;
    for (const auto& r : {first, second}) {
        const std::string& handler = r->applescript.mainHandlerName;
        EXPECT_TRUE(handler.starts_with("run")) << handler;
        // The handler name is `run` followed by at most 26 characters, all capital letters.
        EXPECT_LE(handler.size(), 3u + 26u);
        EXPECT_EQ(handler.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3), std::string::npos) << handler;

        // Each JavaScript name is 26 characters from this 32-character alphabet, which leaves out
        // I, L, O and U, after a `__` or `res` prefix.
        const std::string crockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
        for (const auto& [prefix, name] : {std::pair{"__", r->javascript.canaryVarName},
                                           std::pair{"__", r->javascript.resultVarName},
                                           std::pair{"res", r->javascript.returnValueOnEmptyReturnButSuccessfulRun}}) {
            EXPECT_TRUE(name.starts_with(prefix)) << name;
            EXPECT_EQ(name.size(), std::string(prefix).size() + 26) << name;
            EXPECT_EQ(name.find_first_not_of(crockford, std::string(prefix).size()), std::string::npos) << name;
            names.insert(name.substr(std::string(prefix).size()));
        }
        names.insert(handler);
    }
    EXPECT_EQ(names.size(), 8u) << "no two names share an identifier, not even across runners";
}

// The file sets the canary global first, then runs the page library, indented, and the payload
// inside an async function. A thrown error becomes its text, null or undefined becomes the marker,
// and anything else becomes a flattened list in which strings, numbers and booleans turn into text
// and every other item into ''. The result goes to the result global and into `finished`, the
// array the file evaluates to.
TEST(ScriptacularJavascriptFile, WrapsTheLibraryAndThePayloadInOneAsynchronousFunction) {
    const auto r = runner("return success()", {}, "const t = document.title;\nreturn t");
    const auto& js = r->javascript;
    const std::string expected =
        "window." + js.canaryVarName + " = \"alive\";\n"
        "(() => {\n"
        "const finished = [];\n"
        "(async function() {\n"
        "  try {\n"
        "    function quoted(s) { return s.replace(/\"/g, '\\\\\"') }\n"
        "\n"
        "    const t = document.title;\nreturn t\n"
        "  } catch (error) {\n"
        "    return error.toString()\n"
        "  }\n"
        "})()\n"
        "  .catch(error => String(error))\n"
        "  .then(res => {\n"
        "    window." + js.resultVarName + " = (res === undefined || res === null)\n"
        "      ? [\"" + js.returnValueOnEmptyReturnButSuccessfulRun + "\"]\n"
        "      : [res]\n"
        "        .flat(Infinity)\n"
        "        .map(elem => [\"string\", \"number\", \"boolean\"].includes(typeof elem) ? `${elem}` : '');\n"
        "    finished.push(window." + js.resultVarName + ");\n"
        "  });\n"
        "return finished;\n"
        "})();";
    EXPECT_EQ(js.wrappedSource(fixtureTexts), expected);
}

namespace {
// Runs a JavaScript file text the way a page would and answers the result
// global as JSON text, or the thrown error's text.
std::string resultInEngine(const Scriptacular::Javascript& js, const Scriptacular::Texts& texts = fixtureTexts) {
    // A fresh context for each call, so globals left by one case never reach the next.
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    // Evaluates a snippet and returns its value, or the exception it threw, as text.
    auto evaluate = [&](const std::string& code) {
        JSStringRef script = JSStringCreateWithUTF8CString(code.c_str());
        JSValueRef exception = nullptr;
        JSValueRef value = JSEvaluateScript(context, script, nullptr, nullptr, 1, &exception);
        JSStringRelease(script);
        JSStringRef text = JSValueToStringCopy(context, exception ? exception : value, nullptr);
        std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
        // JSStringGetUTF8CString counts the terminating NUL in the size it returns, hence the - 1.
        out.resize(JSStringGetUTF8CString(text, out.data(), out.size()) - 1);
        JSStringRelease(text);
        return out;
    };
    // The wrapped file writes to `window`, which a bare JavaScriptCore context lacks; aliasing it
    // to globalThis makes those writes land in globals that can be read back.
    evaluate("var window = globalThis;");
    // The promise's continuation has run once the evaluation returns.
    JSStringRef file = JSStringCreateWithUTF8CString(js.wrappedSource(texts).c_str());
    JSValueRef value = JSEvaluateScript(context, file, nullptr, nullptr, 1, nullptr);
    JSStringRelease(file);
    // A throwing evaluation gives a null value, which leaves answered as `none`.
    JSStringRef json = value ? JSValueCreateJSONString(context, value, 0, nullptr) : nullptr;
    std::string answered = "none";
    if (json) {
        answered.assign(JSStringGetMaximumUTF8CStringSize(json), '\0');
        answered.resize(JSStringGetUTF8CString(json, answered.data(), answered.size()) - 1);
        JSStringRelease(json);
    }
    const std::string canary = evaluate("window." + js.canaryVarName);
    const std::string result = evaluate("JSON.stringify(window." + js.resultVarName + ")");
    JSGlobalContextRelease(context);
    // The file's own value holds the same result once it is there.
    if (result != "undefined" && answered != "[" + result + "]") return "answered " + answered + " for " + result;
    if (result == "undefined" && answered != "[]") return "answered " + answered + " before the result";
    // On success the answer is the canary's text, `alive`, followed by the result's JSON, or by
    // `undefined` when no result was set.
    return canary + " " + result;
}
} // namespace

TEST(ScriptacularJavascriptFile, ThePageGetsAFlatListOfTexts) {
    struct Case {
        std::string payload;
        std::string expected; // with the marker's text written as MARKER
    };
    // `throw undefined` makes the catch block's error.toString() throw again, and the outer .catch
    // turns that TypeError into text. A promise that never settles leaves the result unset. The
    // `quoted` case shows the doubled backslash at work, escaping both quotes.
    const std::vector<Case> cases{
        {"return [[1], [true, {}, null]]", R"(["1","true","",""])"},
        {"return undefined", "MARKER"},
        {"const a = 1;", "MARKER"},
        {"return null", "MARKER"},
        {"return []", "[]"},
        {"return 'x'", R"(["x"])"},
        {"return await Promise.resolve(2.5)", R"(["2.5"])"},
        {"throw new Error('boom')", R"(["Error: boom"])"},
        // A rejection that no await meets counts as a throw, whatever it rejects with.
        {"return Promise.reject(new TypeError('late'))", R"(["TypeError: late"])"},
        {"throw undefined", R"js(["TypeError: undefined is not an object (evaluating 'error.toString')"])js"},
        {"return await new Promise(() => {})", "undefined"},
        {"return quoted('say \"hi\"')", R"(["say \\\"hi\\\""])"},
    };
    for (const auto& c : cases) {
        // A Javascript record built on its own draws its own names, so MARKER is resolved for each
        // case from that record's returnValueOnEmptyReturnButSuccessfulRun.
        const Scriptacular::Javascript js(c.payload);
        std::string expected = c.expected;
        if (expected == "MARKER") expected = "[\"" + js.returnValueOnEmptyReturnButSuccessfulRun + "\"]";
        EXPECT_EQ(resultInEngine(js), "alive " + expected) << c.payload;
    }
}

// With the shipped Chromium texts, a 2 s wait and a specific tab, the main handler must hold
// exactly these lines. The payload takes the tab id after the colon, looks up the native tab, and
// runs an 11-round polling block, since 2 / 0.2 + 1 = 11.
TEST(ScriptacularShippedTexts, ChromiumTabJavascriptRunComposesIntoOneCleanScript) {
    const TargetContext chromium("org.chromium.chromium", "Chromium");
    const auto r = runner(specificTabJavascriptPayload("org.chromium.chromium:1234") + "\nreturn failure(3)", {},
                          "return document.title", chromium);
    r->applescript.jsExecutionTimeout = 2.0;
    r->tempJavascriptURL = "/run/user/1000/navorel/Scripts/Temp/787654321.5.js";
    const std::string text = r->applescript.compose(r->argsSorted, r->javascript);
    const std::string& canary = r->javascript.canaryVarName;
    const std::string& result = r->javascript.resultVarName;

    const std::vector<std::string> mainBody{
        "tell application id \"org.chromium.chromium\"",
        "if (count of windows) is 0 then",
        "return my failure(2)",
        "end if",
        "set tabID to \"1234\"",
        "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)",
        "if nativeObjects is missing value or nativeObjects is null then",
        "return my failure(5)",
        "end if",
        "set {nativeTab, nativeWindow} to nativeObjects",
        "set started to my executeJavascriptTempFileInTab(nativeTab)",
        "if class of started is list then",
        "if (count of started) is 1 then",
        "return my success(item 1 of started)",
        "end if",
        "end if",
        "repeat 11 times",
        "set canary to my executeJavascriptInTab(\"'' + window." + canary + "\", nativeTab)",
        "if canary is not \"alive\" then",
        "return my failure(4)",
        "end if",
        "set res to my executeJavascriptInTab(\"window." + result + " || -1\", nativeTab)",
        "if res is not -1 then",
        "my executeJavascriptInTab(\"delete window." + result + "\", nativeTab)",
        "return my success(res)",
        "end if",
        "delay 0.2",
        "end repeat",
        "return my failure(8)",
        "return my failure(3)",
        "end tell",
        "return my failure(0)",
    };
    EXPECT_EQ(navorel::testing::handlerHeads(text).front(), "on " + r->applescript.mainHandlerName + "()");
    EXPECT_EQ(navorel::testing::handlerBody(text, r->applescript.mainHandlerName, ""), mainBody);

    // Template and library each keep all their code lines, joined without a
    // line of their own; the action's lines take the place of one.
    const auto lines = navorel::testing::codeLines(text);
    // The - 3 removes the tell, end tell and return failure(0) lines that mainBody shares with the
    // template.
    EXPECT_EQ(lines.size(), navorel::testing::codeLines(mainScriptTemplate).size() +
                                navorel::testing::codeLines(chromiumScriptLibrary).size() - 1 + mainBody.size() - 3);
    // Nothing is left for a second clean-up to remove.
    std::string rejoined;
    for (const auto& line : lines) rejoined += (rejoined.empty() ? "" : "\n") + line;
    EXPECT_EQ(rejoined, text);

    // No placeholder may remain once both the JavaScript and its path are set.
    EXPECT_TRUE(navorel::testing::placeholdersIn(text).empty()) << *navorel::testing::placeholdersIn(text).begin();
    // Every success and failure return, in the template and the library too, has gained `my`.
    EXPECT_EQ(text.find("return success("), std::string::npos);
    EXPECT_EQ(text.find("return failure("), std::string::npos);
    // Each family library brings its own helpers: the Chromium one defines __getFrontWindow and
    // lacks __createPrivateWindow, and the Safari test below checks the reverse.
    EXPECT_NE(text.find("\non __getFrontWindow()\n"), std::string::npos);
    EXPECT_EQ(text.find("__createPrivateWindow"), std::string::npos);
    // Every tell line and file reader must decode to the expected identifier or path as a single
    // string literal.
    for (const auto& line : lines) {
        if (line.starts_with("tell application id ")) {
            EXPECT_EQ(navorel::testing::appleScriptStringAfter(line, "tell application id "), "org.chromium.chromium");
        }
        if (line.starts_with("set fileRef to open for access ")) {
            EXPECT_EQ(navorel::testing::appleScriptStringAfter(line, "set fileRef to open for access "),
                      "/run/user/1000/navorel/Scripts/Temp/787654321.5.js");
        }
    }
}

TEST(ScriptacularShippedTexts, SafariFrontWindowActionWithoutJavascript) {
    const auto r = runner(windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) +
                              "\nreturn success(my makeBrowserWindowData(FRONT_WINDOW))",
                          {}, "", safari);
    const std::string text = r->applescript.compose(r->argsSorted, r->javascript);

    EXPECT_EQ(navorel::testing::handlerBody(text, r->applescript.mainHandlerName, ""),
              (std::vector<std::string>{
                  "tell application id \"com.apple.safari\"",
                  "if (count of windows) is 0 then",
                  "return my failure(2)",
                  "end if",
                  "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()",
                  "return my success(my makeBrowserWindowData(FRONT_WINDOW))",
                  "end tell",
                  "return my failure(0)",
              }));
    // The + 5 counts the action's lines: the three-line window guard, the front variables line and
    // the return; the - 1 drops the template's __APPLESCRIPT__ line, which they replace.
    EXPECT_EQ(navorel::testing::codeLines(text).size(),
              navorel::testing::codeLines(mainScriptTemplate).size() + navorel::testing::codeLines(safariScriptLibrary).size() - 1 + 5);
    // Without JavaScript the reader's path stays a placeholder; no run reads it.
    EXPECT_EQ(navorel::testing::placeholdersIn(text), (std::set<std::string>{"__JAVASCRIPT_PATH__"}));
    EXPECT_NE(text.find("\non __createPrivateWindow()\n"), std::string::npos);
    EXPECT_EQ(text.find("__getFrontWindow"), std::string::npos);
}

// The source holds the shipped page library, indented by four spaces and with its backslashes
// doubled, right before the payload. Run in JavaScriptCore, cssSelectorFor then builds a selector
// whose value keeps its inner quotes escaped.
TEST(ScriptacularShippedTexts, TheTabFileCarriesThePageLibraryWithItsBackslashesDoubled) {
    const Scriptacular::Javascript js("return cssSelectorFor('say \"hi\"', 'elementNameAttribute')");
    const std::string source = js.wrappedSource();
    EXPECT_NE(source.find("    " + navorel::testing::withDoubledBackslashes(pageHelperLibrary) + "\n    return cssSelectorFor("),
              std::string::npos);

    const std::string outcome = resultInEngine(js, Scriptacular::Texts::shipped());
    ASSERT_TRUE(outcome.starts_with("alive ")) << outcome;
    EXPECT_EQ(nlohmann::json::parse(outcome.substr(6)), nlohmann::json::array({R"([name="say \"hi\""])"}));
}
