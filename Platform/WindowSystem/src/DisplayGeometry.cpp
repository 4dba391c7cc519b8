/*
 * Turns monitors from root-window coordinates, y growing down, into displays measured from the
 * primary's bottom-left corner with y growing up. visibleFrame is each monitor clipped to the work
 * area. It also picks the display holding the active window's centre. displays and mainDisplay
 * read monitors, work area and active window from a WindowSystem and pass them to these functions.
 */
#include "WindowSystem/DisplayGeometry.h"

#include <algorithm>

namespace navorel {

namespace {

// None for rectangles that do not overlap or only touch, since the width or height would be zero
// or less.
std::optional<WindowRect> intersection(const WindowRect& a, const WindowRect& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    return WindowRect{left, top, right - left, bottom - top};
}

// The first monitor flagged primary; index 0 when none is.
std::size_t primaryIndex(const std::vector<Monitor>& monitors) {
    auto it = std::ranges::find_if(monitors, &Monitor::primary);
    return it == monitors.end() ? 0 : static_cast<std::size_t>(it - monitors.begin());
}

// Half-open on the right and bottom, so a point on the seam of two adjacent monitors lies in
// exactly one.
bool contains(const WindowRect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

} // namespace

std::vector<DisplayDescription> displaysFrom(const std::vector<Monitor>& monitors, std::optional<WindowRect> workArea) {
    if (monitors.empty()) return {};
    const WindowRect& primary = monitors[primaryIndex(monitors)].frame;
    const double primaryBottom = primary.y + primary.height;
    // Root coordinates grow downwards from the X screen's corner; displays
    // count upwards from the primary's bottom-left corner.
    auto flipped = [&](const WindowRect& r) {
        // With primary {800, 200, 1024, 768} the bottom is 968; monitor {0, 0, 800, 600} becomes
        // {-800, 968 - 600 = 368, 800, 600}.
        return WindowRect{r.x - primary.x, primaryBottom - (r.y + r.height), r.width, r.height};
    };
    std::vector<DisplayDescription> out;
    for (const auto& monitor : monitors) {
        // A monitor the work area misses entirely keeps its whole frame as visible. Example: {0,
        // 0, 800, 600} clipped by {0, 30, 1824, 938} is {0, 30, 800, 570}, which flips to y 368
        // with height 570.
        const WindowRect visible = workArea ? intersection(monitor.frame, *workArea).value_or(monitor.frame) : monitor.frame;
        out.push_back({monitor.name, flipped(monitor.frame), flipped(visible)});
    }
    return out;
}

std::optional<std::size_t> mainDisplayIndex(const std::vector<Monitor>& monitors, std::optional<WindowRect> activeFrame) {
    if (monitors.empty()) return std::nullopt;
    if (activeFrame) {
        const double x = activeFrame->x + activeFrame->width / 2;
        const double y = activeFrame->y + activeFrame->height / 2;
        // Where monitors overlap, the first in order that holds the centre wins.
        for (std::size_t i = 0; i < monitors.size(); ++i)
            if (contains(monitors[i].frame, x, y)) return i;
    }
    // Also reached when the centre lies off every monitor.
    return primaryIndex(monitors);
}

std::vector<DisplayDescription> displays(WindowSystem& windows) { return displaysFrom(windows.monitors(), windows.workArea()); }

std::optional<DisplayDescription> mainDisplay(WindowSystem& windows) {
    const auto monitors = windows.monitors();
    std::optional<WindowRect> activeFrame;
    // No active window, or one that is no longer a client, leaves the choice to the primary.
    if (auto active = windows.activeWindow())
        if (auto window = windows.clientWindow(*active)) activeFrame = window->frame;
    const auto index = mainDisplayIndex(monitors, activeFrame);
    if (!index) return std::nullopt;
    // The index came from these same monitors, so it is within the vector displaysFrom returns.
    return displaysFrom(monitors, windows.workArea())[*index];
}

} // namespace navorel
