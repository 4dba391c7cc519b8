/*
 * Checks daysAgo with a fixed instant so each result is exact, then once with the default current
 * time.
 */
#include "IntExtensions/IntExtensions.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(IntExtensions, DaysAgoCountsWholeDaysOfSeconds) {
    const std::chrono::system_clock::time_point now{std::chrono::seconds(1711839600)};
    EXPECT_EQ(daysAgo(0, now), now);
    EXPECT_EQ(daysAgo(1, now), now - std::chrono::seconds(86'400));
    EXPECT_EQ(daysAgo(-2, now), now + std::chrono::seconds(172'800));
    const auto before = std::chrono::system_clock::now();
    // The default now is taken after before, so the result can't be earlier than it.
    EXPECT_GE(daysAgo(0), before);
}
