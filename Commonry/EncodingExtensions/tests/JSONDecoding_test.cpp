/*
 * Checks that decode with a default answers the default for a string, null, a missing key or a
 * non-object, and answers the stored value only for an integer.
 */
#include "EncodingExtensions/JSONDecoding.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(EncodingExtensions, DecodeWithDefaultNeverFails) {
    const auto object = nlohmann::json::parse(R"({"n": "7", "m": 7, "z": null})");
    EXPECT_EQ(decode<std::int64_t>(object, "n", 1), 1);
    EXPECT_EQ(decode<std::int64_t>(object, "m", 1), 7);
    EXPECT_EQ(decode<std::int64_t>(object, "z", 1), 1);
    EXPECT_EQ(decode<std::int64_t>(object, "absent", 1), 1);
    EXPECT_EQ(decode<std::string>(nlohmann::json::array(), "n", "d"), "d");
}
