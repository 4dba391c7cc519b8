/*
 * Checks the feed address: with NAVOREL_UPDATE_FEED_URL unset, the built-in HTTPS address is used
 * and passes isAllowedUpdaterAddress. A non-empty variable replaces it, and an empty one falls
 * back to the built-in address.
 */
#include "VestibarFeedUpdates/FeedUpdaterSettings.h"

#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(FeedUpdaterSettings, TestsMayPointTheUpdaterAtTheirOwnFeed) {
    ScopedEnvironment environment;
    environment.set("NAVOREL_UPDATE_FEED_URL", std::nullopt);
    const auto builtIn = configuredUpdateFeedURL();
    EXPECT_TRUE(builtIn.starts_with("https://")) << builtIn;
    EXPECT_TRUE(isAllowedUpdaterAddress(builtIn));

    environment.set("NAVOREL_UPDATE_FEED_URL", "http://127.0.0.1:4321/feed.xml");
    EXPECT_EQ(configuredUpdateFeedURL(), "http://127.0.0.1:4321/feed.xml");
    environment.set("NAVOREL_UPDATE_FEED_URL", "");
    EXPECT_EQ(configuredUpdateFeedURL(), builtIn);
}
