#include "WindowSystem/ClientWindowMatch.h"
#include "WindowSystem/DisplayGeometry.h"

#include <gtest/gtest.h>

using namespace navorel;

namespace {

TEST(ClientWindowMatch, OneWindowOrNone) {
    const WindowRect a{10, 40, 300, 200};
    const WindowRect aFrame{8, 20, 304, 222};
    const WindowRect b{400, 40, 300, 200};
    const std::vector<ClientWindow> clients{
        {1, 100, "Editor", a, aFrame},
        {2, 100, "Editor", b, b},
        {3, 100, "Palette", {0, 0, 50, 50}, {0, 0, 50, 50}},
        {4, 200, "Editor", a, aFrame},
        {5, 0, "Unknown", b, b},
    };
    struct Case {
        const char* what;
        int pid;
        std::string name;
        std::optional<WindowRect> extents;
        std::optional<WindowId> expected;
    };
    const std::vector<Case> cases{
        {"the one window of that name", 100, "Palette", std::nullopt, 3},
        {"same name, told apart by the client area", 100, "Editor", b, 2},
        {"same name, told apart by the frame", 100, "Editor", aFrame, 1},
        {"same name, same extents nowhere", 100, "Editor", WindowRect{1, 1, 1, 1}, std::nullopt},
        {"same name, no extents", 100, "Editor", std::nullopt, std::nullopt},
        {"no name matches, extents do", 100, "Renamed", WindowRect{0, 0, 50, 50}, 3},
        {"another process's window never", 300, "Editor", a, std::nullopt},
        {"no process", 0, "Unknown", b, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(matchClientWindow(clients, c.pid, c.name, c.extents), c.expected) << c.what;

    // Two windows that fit equally well: none rather than a guess.
    const std::vector<ClientWindow> twins{{1, 100, "Twin", a, a}, {2, 100, "Twin", a, a}};
    EXPECT_EQ(matchClientWindow(twins, 100, "Twin", a), std::nullopt);

    // A frame without name or extents stands for a process's only window,
    // never for one of several.
    const std::vector<ClientWindow> single{{9, 500, "Minimised", a, a}, {10, 600, "Other", b, b}};
    EXPECT_EQ(matchClientWindow(single, 500, "", std::nullopt), 9u);
    EXPECT_EQ(matchClientWindow(single, 500, "Named otherwise", std::nullopt), std::nullopt);
    EXPECT_EQ(matchClientWindow(clients, 100, "", std::nullopt), std::nullopt);
}

TEST(DisplayGeometry, MonitorsCountUpwardsFromThePrimary) {
    // The primary sits right of and lower than the other; a panel takes the
    // top 30 pixels of the root window.
    const std::vector<Monitor> monitors{{"LEFT", {0, 0, 800, 600}, false}, {"MAIN", {800, 200, 1024, 768}, true}};
    const auto displays = displaysFrom(monitors, WindowRect{0, 30, 1824, 938});
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[1], (DisplayDescription{"MAIN", {0, 0, 1024, 768}, {0, 0, 1024, 768}}));
    EXPECT_EQ(displays[0], (DisplayDescription{"LEFT", {-800, 368, 800, 600}, {-800, 368, 800, 570}}));
    // Without a work area the whole monitor is visible.
    EXPECT_EQ(displaysFrom(monitors, std::nullopt)[0].visibleFrame, displays[0].frame);

    EXPECT_EQ(mainDisplayIndex(monitors, WindowRect{10, 10, 100, 100}), 0u);
    EXPECT_EQ(mainDisplayIndex(monitors, WindowRect{5000, 10, 100, 100}), 1u);
    EXPECT_EQ(mainDisplayIndex(monitors, std::nullopt), 1u);
    EXPECT_EQ(mainDisplayIndex({}, std::nullopt), std::nullopt);
}

} // namespace
