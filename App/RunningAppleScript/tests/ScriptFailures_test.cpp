/*
 * Checks each error type's cases: their order, numeric codes, localization keys and English
 * messages. expectMessages compares an ErrorValue's description and its "error.<type>.<case>" key
 * with the expected pair. It also requires the localization catalog to know that key, with the
 * same English default and a non-empty translator comment. The JavascriptError tests add the
 * format key, whose runtime payload must never be read as a format, and a loaded translation
 * catalog.
 */
#include "RunningAppleScript/AppleScriptRuntimeError.h"
#include "BrowserHandling/HTMLToMarkdownError.h"
#include "RunningAppleScript/JavascriptError.h"
#include "RunningAppleScript/ScriptacularError.h"
#include "RunningAppleScript/StringError.h"

#include "ErrorHandling/ErrorValue.h"
#include "Localization/Localization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace navorel;

namespace {
// The localization key and the English text an error value must produce.
struct Expected {
    std::string key;
    std::string english;
};

// Fails on the first key that is unknown to the catalog, because a missing entry cannot be checked
// any further.
void expectMessages(const std::vector<std::pair<ErrorValue, Expected>>& table) {
    const auto known = Localization::knownKeys();
    for (const auto& [error, expected] : table) {
        EXPECT_EQ(error.description, expected.english) << expected.key;
        EXPECT_EQ("error." + error.typeName + "." + error.caseName, expected.key);
        auto entry = known.find(expected.key);
        ASSERT_NE(entry, known.end()) << expected.key;
        EXPECT_EQ(entry->second.englishDefault, expected.english);
        EXPECT_FALSE(entry->second.comment.empty()) << expected.key;
    }
}
} // namespace

TEST(AppleScriptRuntimeError, CasesCarryTheirCodesKeysAndMessages) {
    const std::vector<Expected> expected{
        {"error.AppleScriptRuntimeError.frontAppIsNotABrowser", "The currently active app is not a supported browser"},
        {"error.AppleScriptRuntimeError.missingReturnValue",
         "Missing return value, this shouldn't have happened, please contact the developer!"},
        {"error.AppleScriptRuntimeError.noOpenWindows", "The browser doesn't have any open windows"},
        {"error.AppleScriptRuntimeError.pageElementNotFound", "The requested page element could not be found"},
        {"error.AppleScriptRuntimeError.pageLoadDuringExecution",
         "While the action was working, the browser page changed. This might happen if a previous action triggered a "
         "page load but the server took longer to answer than usual."},
        {"error.AppleScriptRuntimeError.tabNotFound", "The requested tab could not be found"},
        {"error.AppleScriptRuntimeError.unknownError",
         "An unknown error occurred, this shouldn't have happened, please contact the developer!"},
        {"error.AppleScriptRuntimeError.windowNotFound", "The requested window could not be found"},
        {"error.AppleScriptRuntimeError.javascriptTimedOut", "The JavaScript in the page did not finish in time"},
    };
    // The count check protects the index loop: case i must have raw value i, turn back into itself
    // from i, and carry code i.
    ASSERT_EQ(allAppleScriptRuntimeErrors.size(), expected.size());
    std::vector<std::pair<ErrorValue, Expected>> table;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto error = allAppleScriptRuntimeErrors[i];
        EXPECT_EQ(rawValue(error), static_cast<int>(i));
        EXPECT_EQ(appleScriptRuntimeErrorFromRawValue(static_cast<std::int64_t>(i)), error);
        // The resource string and the description must match.
        EXPECT_EQ(localizedStringResource(error), errorDescription(error));
        table.emplace_back(makeErrorValue(error), expected[i]);
        EXPECT_EQ(table.back().first.code, static_cast<std::int64_t>(i));
    }
    expectMessages(table);
}

TEST(AppleScriptRuntimeError, CodesOutsideTheRangeMakeNoCase) {
    // -1, 9 (one past the last of the nine cases), 100 and the smallest int64 all give no case.
    for (std::int64_t raw : {-1LL, 9LL, 100LL, static_cast<long long>(INT64_MIN)})
        EXPECT_FALSE(appleScriptRuntimeErrorFromRawValue(raw)) << raw;
}

TEST(ScriptacularError, CasesInOrderWithKeysAndMessages) {
    // A shared ending that is added to both folder and file write failures.
    const std::string setUpAgain =
        " There might be a permissions problem. Please open the app and press the \"Set up Navorel\" button to set it "
        "up again.";
    const std::vector<Expected> expected{
        {"error.ScriptacularError.browserNotFound", "It appears this browser isn't installed!"},
        {"error.ScriptacularError.emptyScriptResult", "Empty result"},
        {"error.ScriptacularError.javascriptFromAppleEventsDisabled",
         "This action requires you to to allow \"JavaScript from Apple Events\" in your browser, see " +
             std::string(javascriptFromAppleEventsHelpAddress)},
        {"error.ScriptacularError.jsonEncodingFailed", "Value couldn't be JSON encoded"},
        {"error.ScriptacularError.malformedScript", "Malformed script"},
        {"error.ScriptacularError.malformedScriptResult", "Malformed result"},
        {"error.ScriptacularError.missingScript", "Missing job"},
        {"error.ScriptacularError.noTempFile",
         "Couldn't create temp file, this should never happen. Please contact the developer!"},
        {"error.ScriptacularError.unableToCreateTempFolder",
         "Navorel wasn't able to write a temporary folder." + setUpAgain},
        {"error.ScriptacularError.unableToLocateApplicationScriptsFolder",
         "Unable to locate application scripts folder, this should never happen. Please contact the developer!"},
        {"error.ScriptacularError.unableToWrite", "Navorel wasn't able to write a temporary file." + setUpAgain},
    };
    ASSERT_EQ(allScriptacularErrors.size(), expected.size());
    std::vector<std::pair<ErrorValue, Expected>> table;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each error's code must equal its position in allScriptacularErrors.
        table.emplace_back(makeErrorValue(allScriptacularErrors[i]), expected[i]);
        EXPECT_EQ(table.back().first.code, static_cast<std::int64_t>(i));
    }
    expectMessages(table);
    EXPECT_TRUE(std::string(javascriptFromAppleEventsHelpAddress).starts_with("https://"));
}

TEST(JavascriptError, MessagesAndTheSyntaxExceptionFormat) {
    // The message is a fixed sentence, a blank line, then the payload text.
    const auto syntax = JavascriptError::syntaxException("SyntaxError: Unexpected token '}'");
    EXPECT_EQ(errorDescription(syntax), "JavaScript code could not be interpreted.\n\nSyntaxError: Unexpected token '}'");
    EXPECT_EQ(localizedStringResource(syntax), errorDescription(syntax));
    // The payload is runtime text: format characters in it stay as they are.
    EXPECT_EQ(errorDescription(JavascriptError::syntaxException("100%@ %d")),
              "JavaScript code could not be interpreted.\n\n100%@ %d");
    EXPECT_EQ(errorDescription(JavascriptError::unableToParseJS()),
              "JavaScript code could not be parsed, please check for typos");

    const auto known = Localization::knownKeys();
    // The key ends with " %@", the placeholder that receives the payload.
    ASSERT_TRUE(known.contains("error.JavascriptError.syntaxException %@"));
    EXPECT_EQ(known.at("error.JavascriptError.syntaxException %@").englishDefault,
              "JavaScript code could not be interpreted.\n\n%@");
    ASSERT_TRUE(known.contains("error.JavascriptError.unableToParseJS"));
    // The case name omits the placeholder part of the key.
    EXPECT_EQ(errorCaseName(syntax), "syntaxException");
    // unableToParseJS has code 1.
    EXPECT_EQ(errorCode(JavascriptError::unableToParseJS()), 1);
}

TEST(JavascriptError, TranslatedFormatTakesThePayload) {
    // The pid in the file name keeps parallel test processes from sharing one catalog.
    const auto catalog = std::filesystem::temp_directory_path() / ("navorel-catalog-" + std::to_string(::getpid()) + ".json");
    // In the translation "%%" becomes a literal %, and "%1$@" takes the payload, so "x" yields
    // "Nicht lesbar (100%):\nx".
    std::ofstream(catalog) << R"({"error.JavascriptError.syntaxException %@": "Nicht lesbar (100%%):\n%1$@"})";
    ASSERT_TRUE(Localization::loadCatalog(catalog.string()));
    EXPECT_EQ(errorDescription(JavascriptError::syntaxException("x")), "Nicht lesbar (100%):\nx");
    // Clearing the catalog returns later tests to the English defaults.
    Localization::clearCatalog();
    std::filesystem::remove(catalog);
}

TEST(StringError, ApplicationJSONFailureMessage) {
    // The app namespace's StringError yields the same message as its catalog entry.
    const auto value = makeErrorValue(app::StringError::unableToDecodeJSON);
    EXPECT_EQ(value.description, "JSON string couldn't be decoded.");
    expectMessages({{value, {"error.StringError.unableToDecodeJSON", "JSON string couldn't be decoded."}}});
}

TEST(HTMLToMarkdownError, CarriesNoMessageOfItsOwn) {
    // With no message of its own, unexpectedNode falls back to a generic text naming the type and
    // code 0. The "svg" payload does not appear in it.
    const auto value = makeErrorValue(HTMLToMarkdownError::unexpectedNode("svg"));
    EXPECT_EQ(value.typeName, "HTMLToMarkdownError");
    EXPECT_EQ(value.caseName, "unexpectedNode");
    EXPECT_EQ(value.code, 0);
    EXPECT_EQ(value.description, "The operation couldn\u2019t be completed. (HTMLToMarkdownError error 0.)");
    EXPECT_EQ(makeErrorValue(HTMLToMarkdownError::unprocessableHTML()).caseName, "unprocessableHTML");
}
