/*
 * Runs configFolder() over a table of XDG_CONFIG_HOME and HOME settings and compares each answer
 * with the expected folder or none.
 */
#include "ConfigFolder/ConfigFolder.h"
#include "TestSupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace navorel;

TEST(ConfigFolder, FollowsTheConfigurationHomeThenTheHomeAndOtherwiseNamesNone) {
    struct Case {
        const char* label;
        std::optional<std::string> xdgConfigHome, home;
        std::optional<std::filesystem::path> expected;
    };
    // In the last case both variables are relative, so neither passes the absolute check and no
    // folder results.
    const std::vector<Case> cases{
        {"the configuration home wins", "/x/config", "/home/u", "/x/config/navorel"},
        {"without HOME too", "/x/config", std::nullopt, "/x/config/navorel"},
        {"no configuration home", std::nullopt, "/home/u", "/home/u/.config/navorel"},
        {"an empty configuration home", "", "/home/u", "/home/u/.config/navorel"},
        {"a relative configuration home is ignored", "relative/config", "/home/u", "/home/u/.config/navorel"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"a relative HOME names nothing", "relative/config", "home/u", std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the case's label to any failure reported in this iteration.
        SCOPED_TRACE(c.label);
        // Made inside the loop so that each case gets its own environment object.
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", c.xdgConfigHome);
        environment.set("HOME", c.home);
        EXPECT_EQ(configFolder(), c.expected);
    }
}
