/*
 * Checks the text-to-number parsing and the enumeration opt-in, using a three-option enumeration
 * declared here.
 */
#include "AppIntentsHelpers/NumericAppEnum.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel {
namespace {
enum class DelayOption { none, half, twenty };
// Declared beside the enumeration so that argument-dependent lookup finds it.
std::string_view rawValue(DelayOption option) {
    switch (option) {
    case DelayOption::none: return "0.0";
    case DelayOption::half: return "0.5";
    case DelayOption::twenty: return "20.0";
    }
    return {};
}
} // namespace
// The flag is specialised in navorel, where its primary template lives, while the enumeration
// stays in the unnamed namespace.
template <>
inline constexpr bool isDoubleAppEnum<DelayOption> = true;
} // namespace navorel

using namespace navorel;

TEST(DoubleAppEnum, RawValuesParseOverTheirWholeLength) {
    using namespace std::string_literals;
    struct Case {
        std::string raw;
        double expected;
    };
    // The NUL cases use separate literals so that "\0" is not read together with the next 0 as one
    // octal escape, and the s suffix keeps the embedded NUL inside the string.
    const Case cases[] = {
        {"0.0", 0}, {"0.5", 0.5}, {"20.0", 20}, {"+1.5", 1.5}, {"-2", -2}, {"2.5e1", 25}, {".5", 0.5},
        {" 0.5", 0}, {"\t0.5", 0}, {"\n0.5", 0}, {"0.5 ", 0}, {"0,5", 0}, {"abc", 0}, {"", 0},
        {"+", 0}, {"+-1", 0}, {"\0" "0.5"s, 0}, {"0.5\0"s, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doubleValue(c.raw), c.expected) << '"' << c.raw << '"';
    }
}

TEST(DoubleAppEnum, ConformingOptionsAnswerTheSecondsOfTheirRawValue) {
    static_assert(DoubleAppEnum<DelayOption>);
    // Only the double flag was specialised, so the int concept does not hold.
    static_assert(!IntAppEnum<DelayOption>);
    EXPECT_EQ(doubleValue(DelayOption::none), 0.0);
    EXPECT_EQ(doubleValue(DelayOption::half), 0.5);
    EXPECT_EQ(doubleValue(DelayOption::twenty), 20.0);
}

TEST(IntAppEnum, RawValuesAreASignAndDigitsWithinSixtyFourBits) {
    struct Case {
        std::string raw;
        std::int64_t expected;
    };
    // One past either 64-bit limit is out of range and gives 0.
    const Case cases[] = {
        {"-42", -42}, {"+7", 7}, {"0", 0}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"12a", 0}, {"1.0", 0}, {"-", 0}, {"+", 0}, {"", 0}, {" 1", 0}, {"1 ", 0}, {"+-1", 0},
        {"9223372036854775808", 0}, {"-9223372036854775809", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(intValue(c.raw), c.expected) << '"' << c.raw << '"';
    }
}
