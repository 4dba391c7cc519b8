/*
 * Checks the bounded JSON parsers and the preview writer against nlohmann::json. Each accepted
 * text must parse to the same value as json::parse, and the plain, with-reason and ordered parsers
 * must refuse the same texts. The preview must stay short even for very deep or very wide values.
 */
#include "BoundedJSON/BoundedJSON.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

namespace {

// Builds depth opening strings followed by as many closing ones, so nested(3) is "[[[]]]" and
// nests exactly three deep.
std::string nested(std::size_t depth, std::string_view open = "[", std::string_view close = "]") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

} // namespace

TEST(BoundedJSON, RefusesTextsNestedDeeperThanTheBound) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // The first two cases pin the bound exactly: maximumJSONDepth levels pass and one more is
    // refused. The 60000-level cases are refused both at the top and below an object key. The
    // escaped-quote case checks that \" does not end the string early.
    const Case cases[] = {
        {nested(maximumJSONDepth), true},
        {nested(maximumJSONDepth + 1), false},
        {nested(60000), false},
        {"{\"a\":" + nested(60000) + "}", false},
        // Brackets inside strings are text, not nesting.
        {"[\"" + nested(1000) + "\"]", true},
        {"[\"\\\"" + nested(1000) + "\"]", true},
        {"{\"a\": [1, {\"b\": [true]}]}", true},
        {"not json", false},
    };
    for (const auto& c : cases) {
        const auto parsed = parseBoundedJSON(c.text);
        // A refused text comes back as a discarded value rather than an exception. The message
        // shows only 80 characters because some texts are 120000 long.
        EXPECT_EQ(!parsed.is_discarded(), c.accepted) << c.text.substr(0, 80);
        if (c.accepted) {
            EXPECT_EQ(parsed, json::parse(c.text));
        }
        const auto withReason = parseBoundedJSONWithReason(c.text);
        // ASSERT rather than EXPECT, because the dereference below needs a value.
        ASSERT_EQ(withReason.has_value(), c.accepted) << c.text.substr(0, 80);
        if (c.accepted) {
            EXPECT_EQ(*withReason, parsed);
        }
    }
}

TEST(BoundedJSON, AnOrderedParseKeepsTheTextsOrderAndTheSameBound) {
    const auto parsed = parseBoundedOrderedJSON(R"({"zeta": 1, "alpha": {"y": [2], "b": null}, "mid": "x"})");
    ASSERT_FALSE(parsed.is_discarded());
    // The keys must come out in the order written, not sorted, which is what sets this parse apart
    // from the plain one.
    EXPECT_EQ(parsed.dump(), R"({"zeta":1,"alpha":{"y":[2],"b":null},"mid":"x"})");
    for (const std::string& refused : {nested(maximumJSONDepth + 1), std::string("{\"a\": 1")}) {
        EXPECT_TRUE(parseBoundedOrderedJSON(refused).is_discarded()) << refused.substr(0, 80);
    }
    EXPECT_FALSE(parseBoundedOrderedJSON(nested(maximumJSONDepth)).is_discarded());
}

TEST(BoundedJSON, SaysWhyATextIsRefused) {
    EXPECT_EQ(parseBoundedJSONWithReason(nested(maximumJSONDepth + 1)).error(), "It nests too deeply.");
    // The comma before "]" is the error, and column 4 is the closing bracket where the parser
    // stops.
    const std::string reason = parseBoundedJSONWithReason("[1,]").error();
    EXPECT_NE(reason.find("syntax error"), std::string::npos) << reason;
    EXPECT_NE(reason.find("column 4"), std::string::npos) << reason;
}

TEST(BoundedJSON, PreviewWritesOnlyWhatItShows) {
    struct Case {
        const json& value;
        std::string preview;
    };
    const json small = {{"a", 1}, {"b", {true, nullptr}}};
    const json text = "text";
    const json deep = json::parse(nested(100000));
    json wide = json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    // Both long previews stop after 57 characters and add "...". For deep that is 57 brackets; for
    // wide it is "[0," through "21,", that is 1 + 20 + 36 characters.
    const Case cases[] = {
        {small, R"({"a":1,"b":[true,null]})"},
        {text, "\"text\""},
        {deep, std::string(57, '[') + "..."},
        {wide, "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,..."},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonPreview(c.value), c.preview);
}
