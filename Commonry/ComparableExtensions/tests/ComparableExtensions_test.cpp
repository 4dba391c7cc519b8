/*
 * Checks clamped for integers and doubles with values above, below and inside the range.
 */
#include "ComparableExtensions/ComparableExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(ComparableExtensions, ClampedIntoAClosedRange) {
    EXPECT_EQ(clamped(5, 1, 3), 3);
    EXPECT_EQ(clamped(0, 1, 3), 1);
    EXPECT_EQ(clamped(2, 1, 3), 2);
    EXPECT_EQ(clamped(30.0, 1.0, 25.0), 25.0);
}
