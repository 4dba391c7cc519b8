/*
 * Checks pretty-printing with sorted keys and escaped slashes, and that invalid UTF-8 or an array
 * at the top level fails.
 */
#include "DictionaryExtensions/DictionaryExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(DictionaryExtensions, PrettyPrintedJSONOrTheSerialisersError) {
    EXPECT_EQ(toJSONString({{"url", "https://a.b/"}, {"n", 1}}), "{\n  \"n\" : 1,\n  \"url\" : \"https:\\/\\/a.b\\/\"\n}");
    EXPECT_FALSE(toJSONString({{"bad", "\xc3"}}));
    EXPECT_FALSE(toJSONString(nlohmann::json::array()));
}
