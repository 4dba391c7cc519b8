/*
 * Checks the encoder's compact and pretty output against exact strings, and that toJSON leaves the
 * given formatting on the encoder.
 */
#include "CodableExtensions/CodableExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;
using nlohmann::json;

TEST(JSONEncoder, CompactSortedWithEscapedSlashes) {
    const json value{{"version", "1/2"}, {"assistiveAccess", "granted"}};
    // The keys come out sorted from the JSON value itself; only the solidus escaping differs
    // between the two encoders.
    EXPECT_EQ(JSONEncoder{{.sortedKeys = true}}.encode(value), R"({"assistiveAccess":"granted","version":"1\/2"})");
    EXPECT_EQ(JSONEncoder{{.withoutEscapingSlashes = true}}.encode(value),
              R"({"assistiveAccess":"granted","version":"1/2"})");
    // 3.0 loses its fraction, the quote and newline are escaped, and non-ASCII text stays as raw
    // UTF-8.
    EXPECT_EQ(JSONEncoder{}.encode(json{{"n", 3.0}, {"r", 0.5}, {"q", "a\"b\n"}, {"u", "日本"}}),
              "{\"n\":3,\"q\":\"a\\\"b\\n\",\"r\":0.5,\"u\":\"日本\"}");
}

TEST(JSONEncoder, PrettyPrintedOneMemberPerLine) {
    const json value{{"a", 1}, {"b", json::array({true, nullptr})}, {"c", json::object()}};
    EXPECT_EQ(JSONEncoder{{.prettyPrinted = true}}.encode(value),
              "{\n  \"a\" : 1,\n  \"b\" : [\n    true,\n    null\n  ],\n  \"c\" : {}\n}");
}

TEST(CodableExtensions, ToJSONKeepsFormattingOnTheEncoderAndNeverFails) {
    JSONEncoder encoder;
    EXPECT_EQ(toJSON(json{{"a", "/"}}, encoder, JSONOutputFormatting{.withoutEscapingSlashes = true}), R"({"a":"/"})");
    EXPECT_TRUE(encoder.outputFormatting.withoutEscapingSlashes);
    EXPECT_EQ(toJSON(json{{"a", "/"}}, encoder), R"({"a":"/"})");
    // Invalid UTF-8 makes the library throw; toJSON logs the error and yields no value.
    EXPECT_EQ(toJSON(json("\xff\xfe"), encoder), std::nullopt);
}
