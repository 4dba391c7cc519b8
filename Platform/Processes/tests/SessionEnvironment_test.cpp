#include "Processes/SessionEnvironment.h"

#include "TestSupport/ScopedEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace navorel;
using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

// A started program gets the environment the process was given, not what the
// process set for itself afterwards, and none of the marks of the process's
// own start: those tell of that start alone.
TEST(SessionEnvironment, IsTheEnvironmentGivenAtTheStartWithoutTheMarksOfThatStart) {
    ScopedEnvironment environment;
    environment.set("NAVOREL_SESSION_MARK", "given");
    environment.set("QT_QPA_PLATFORM", std::nullopt);
    environment.set("DESKTOP_STARTUP_ID", "navorel-start");
    environment.set("XDG_ACTIVATION_TOKEN", "navorel-token");
    environment.set("GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/navorel.desktop");
    environment.set("GIO_LAUNCHED_DESKTOP_FILE_PID", "42");
    recordSessionEnvironment();
    // What the process then sets for itself.
    environment.set("QT_QPA_PLATFORM", "offscreen");
    environment.set("NAVOREL_SESSION_MARK", "changed");

    const auto entries = sessionEnvironment({{"GIO_LAUNCHED_DESKTOP_FILE", "/apps/editor.desktop"}});
    EXPECT_THAT(entries, Contains("NAVOREL_SESSION_MARK=given"));
    EXPECT_THAT(entries, Contains("PATH=" + std::string(std::getenv("PATH"))));
    for (const char* left : {"QT_QPA_PLATFORM=", "DESKTOP_STARTUP_ID=", "XDG_ACTIVATION_TOKEN=", "GIO_LAUNCHED_DESKTOP_FILE_PID="})
        EXPECT_THAT(entries, Not(Contains(StartsWith(left))));
    EXPECT_EQ(std::ranges::count_if(entries, [](const std::string& entry) { return entry.starts_with("GIO_LAUNCHED_DESKTOP_FILE="); }),
              1);
    EXPECT_THAT(entries, Contains("GIO_LAUNCHED_DESKTOP_FILE=/apps/editor.desktop"));
}
