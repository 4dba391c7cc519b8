#include "NavorelActions/PrettyAnswer.h"

#include "BoundedJSON/BoundedJSON.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace navorel {
namespace {

using nlohmann::json;

// What the front end printed before answers were written as they are read.
std::string printedWhole(const std::string& text) {
    return json::parse(text).dump(2, ' ', false, json::error_handler_t::replace);
}

TEST(PrettyAnswer, AValueIsPrintedExactlyAsItsParsedFormWouldBe) {
    const char* answers[] = {
        R"({"value":[]})",
        R"({"value":{}})",
        R"({"value":null})",
        R"({"value":[[],{},[[]],{"a":{}}]})",
        R"({"value":[{"fullID":"org.chromium.chromium:A1","isLoading":false,"targetContext":{"id":"org.chromium.chromium","name":"Chromium"},"title":"Ünïcødé \"quoted\" \\ / \u0001 \u2028 😀"}]})",
        R"({"value":[0,-0,1.0,-1.5,0.1,1e300,-2.5e-300,9223372036854775807,-9223372036854775808,18446744073709551615,true,false,null]})",
        R"({"dialog":"Done","value":"x"})",
        R"({"value":"line\nbreak\ttab"})",
    };
    for (const char* answer : answers) {
        const auto printed = prettyPrintedSuccess(answer);
        ASSERT_TRUE(printed.has_value()) << answer;
        EXPECT_EQ(*printed, printedWhole(answer)) << answer;
    }
}

// The caller then reads the answer whole, so these keep their old paths:
// failures with their exit statuses, and the rare answer whose parsed form
// would read differently.
TEST(PrettyAnswer, FailuresAndAnswersThatWouldReadDifferentlyAreLeftToTheWholeAnswer) {
    const auto nested = [](std::size_t depth) {
        return "{\"value\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"a failure", R"({"error":"actionError","message":"no"})"},
        {"a failure named after a value", R"({"dialog":"x","error":"usage"})"},
        {"members out of order", R"({"value":1,"dialog":"x"})"},
        {"a nested object out of order", R"({"value":{"b":1,"a":2}})"},
        {"a name twice", R"({"value":1,"value":2})"},
        {"not an object", R"([1,2])"},
        {"a bare value", R"("text")"},
        {"not JSON", R"({"value":)"},
        {"two values", R"({"value":1}{"value":2})"},
        {"nothing", ""},
        {"nested deeper than JSON is accepted", nested(maximumJSONDepth)},
    };
    for (const auto& c : cases) EXPECT_FALSE(prettyPrintedSuccess(c.text).has_value()) << c.what;
    EXPECT_EQ(prettyPrintedSuccess(nested(maximumJSONDepth - 1)), printedWhole(nested(maximumJSONDepth - 1)));
}

// An "error" inside the value is the value's own.
TEST(PrettyAnswer, AnErrorMemberInsideTheValueIsPartOfTheValue) {
    const std::string answer = R"({"value":{"error":"from the page"}})";
    EXPECT_EQ(prettyPrintedSuccess(answer), printedWhole(answer));
}

} // namespace
} // namespace navorel
