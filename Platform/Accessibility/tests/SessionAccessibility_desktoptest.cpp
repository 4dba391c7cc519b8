// Turning accessibility on for the session, as the application does on its
// first look into another program: the switch is set, and the X display
// announces the accessibility bus that runs, whatever it announced before.
#include "Accessibility/LiveAccessibility.h"
#include "TestSupport/AccessibilityDesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace navorel;

namespace {

struct Announcement {
    const char* name;
    // What the root window says before the first look; none: nothing.
    std::optional<std::string> before;
};
void PrintTo(const Announcement& announcement, std::ostream* out) { *out << announcement.name; }

class TurningAccessibilityOn : public ::testing::TestWithParam<Announcement> {};

// Each case runs in a process of its own (as CTest runs them): libatspi
// connects once per process.
TEST_P(TurningAccessibilityOn, AnnouncesTheRunningBusOnTheDisplay) {
    std::string why;
    auto desktop = AccessibilityDesktop::start(&why);
    if (!desktop) FAIL() << why;
    desktop->withdrawBusAnnouncement();
    if (GetParam().before) desktop->announceBus(*GetParam().before);
    ASSERT_EQ(desktop->busAnnouncement(), GetParam().before);
    ASSERT_EQ(desktop->accessibilityEnabled(), false);

    auto accessibility = std::make_shared<LiveAccessibility>();
    accessibility->createApplication(::getpid())->copyAttributeValue(kAXMenuBarAttribute);

    EXPECT_EQ(desktop->accessibilityEnabled(), true);
    const auto address = desktop->accessibilityBusAddress();
    ASSERT_TRUE(address);
    EXPECT_EQ(desktop->busAnnouncement(), *address);
}

INSTANTIATE_TEST_SUITE_P(
    RootWindow, TurningAccessibilityOn,
    ::testing::Values(Announcement{"nothing", std::nullopt},
                      // Left by a launcher that has gone, or by another session on this display.
                      Announcement{"stale", "unix:path=/nonexistent/at-spi/bus_0,guid=00000000000000000000000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
