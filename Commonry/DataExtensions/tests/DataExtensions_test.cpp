/*
 * Checks that empty input and valid input, embedded NULs included, come back intact. Truncated
 * sequences, invalid bytes and encoded surrogates give none.
 */
#include "DataExtensions/DataExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(DataExtensions, OnlyValidUTF8BecomesText) {
    EXPECT_EQ(toString({}), "");
    EXPECT_EQ(toString({'o', 'k', 0xC3, 0xA9}), "oké");
    EXPECT_EQ(toString({'a', 0x00, 'b'}), std::string("a\0b", 3));
    EXPECT_EQ(toString({0xC3}), std::nullopt);
    EXPECT_EQ(toString({0xFF, 'a'}), std::nullopt);
    EXPECT_EQ(toString({0xED, 0xA0, 0x80}), std::nullopt);  // an encoded surrogate
}
