/*
 * Checks that fromJSON accepts only an object whose returnValue is a string and ignores extra
 * keys, and that toJSON writes back just that key.
 */
#include "RunningAppleScript/AppleScriptPlaygroundData.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(AppleScriptPlaygroundData, DecodesOnlyATextReturnValue) {
    auto decoded = AppleScriptPlaygroundData::fromJSON(nlohmann::json::parse(R"({"returnValue": "[1,\"a\"]", "x": 1})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->returnValue, R"([1,"a"])");
    EXPECT_EQ(decoded->toJSON(), nlohmann::json::parse(R"({"returnValue": "[1,\"a\"]"})"));

    // Missing, null, numeric and array values, and roots that are not objects, are all refused.
    for (const char* bad : {R"({})", R"({"returnValue": null})", R"({"returnValue": 3})", R"({"returnValue": ["a"]})",
                            R"("text")", R"([{"returnValue": "a"}])"}) {
        auto result = AppleScriptPlaygroundData::fromJSON(nlohmann::json::parse(bad));
        EXPECT_FALSE(result) << bad;
    }
}
