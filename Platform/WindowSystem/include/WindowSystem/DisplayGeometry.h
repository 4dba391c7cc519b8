#pragma once

#include "WindowSystem/WindowSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// One display as the library's screens describe it: global coordinates whose
// origin is the bottom-left corner of the primary display, y growing upwards.
struct DisplayDescription {
    std::string name;
    WindowRect frame;
    // Without the panels: the part of the work area on this display.
    WindowRect visibleFrame;
    bool operator==(const DisplayDescription&) const = default;
};

// The monitors in their order, turned upside up. The primary monitor is the
// one flagged so, else the first.
std::vector<DisplayDescription> displaysFrom(const std::vector<Monitor>& monitors, std::optional<WindowRect> workArea);

// The index of the display that holds the centre of the active window's
// frame (root-window coordinates); else the primary's; none without monitors.
std::optional<std::size_t> mainDisplayIndex(const std::vector<Monitor>& monitors, std::optional<WindowRect> activeFrame);

// Read through a window system.
std::vector<DisplayDescription> displays(WindowSystem& windows);
std::optional<DisplayDescription> mainDisplay(WindowSystem& windows);

} // namespace navorel
