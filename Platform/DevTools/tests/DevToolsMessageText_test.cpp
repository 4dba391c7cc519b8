/*
 * Checks two helpers for reading DevTools messages: withReplacementCharacters must turn lone
 * surrogate escapes, raw surrogate bytes and stray bytes in a JSON text into the replacement
 * character, yet keep surrogate pairs, escaped backslashes and valid text; replyIdentifier must
 * find a numeric "id" even in a truncated reply.
 */
#include "DevTools/DevToolsMessageText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace navorel;

namespace {

struct RepairCase {
    const char* name;
    std::string message;
    std::string title;  // what the repaired message's "title" reads
};

TEST(DevToolsMessageText, LoneSurrogatesReadAsTheReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<RepairCase> cases{
        {"lone high escape", R"({"title":"a\ud800b"})", "a" + replacement + "b"},
        {"lone low escape", R"({"title":"a\uDC00b"})", "a" + replacement + "b"},
        {"high escape at the end", R"({"title":"a\ud83d"})", "a" + replacement},
        {"high escape before another escape", R"({"title":"\ud83d\n"})", replacement + "\n"},
        {"pair stays", R"({"title":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
        {"escaped backslash is not an escape", R"({"title":"\\ud800"})", "\\ud800"},
        {"surrogate bytes", "{\"title\":\"a\xED\xA0\x80z\"}", "a" + replacement + "z"},
        {"stray byte", "{\"title\":\"a\xFFz\"}", "a" + replacement + "z"},
        {"valid text stays", "{\"title\":\"Stra\xC3\x9F" "e \xE2\x82\xAC\"}", "Stra\xC3\x9F" "e \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        // Parsing without exceptions gives a discarded value on bad input, so an unparseable
        // repair fails the is_object check by case name instead of throwing.
        const auto repaired = nlohmann::json::parse(withReplacementCharacters(c.message), nullptr, false);
        ASSERT_TRUE(repaired.is_object()) << c.name;
        EXPECT_EQ(repaired["title"], c.title) << c.name;
    }
}

TEST(DevToolsMessageText, AnUnreadableReplyStillNamesItsCall) {
    // The reply is cut off mid-object, yet the id is still read.
    EXPECT_EQ(replyIdentifier(R"({"id":42,"result":{"x":)"), 42);
    EXPECT_EQ(replyIdentifier(R"({"method":"Page.loadEventFired","params":{}})"), std::nullopt);
    // A string id counts as no id; only a number is returned.
    EXPECT_EQ(replyIdentifier(R"({"id":"7"})"), std::nullopt);
}

} // namespace
