#pragma once

#include "Accessibility/AccessibilityElement.h"
#include "WindowSystem/DisplayGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace navorel {

// One display. `bounds` is its frame as the window system describes it
// (origin at the bottom left of the primary display, y growing upwards);
// `visibleBounds` is the part without panels, turned by `visibleBoundsOf`.
struct Screen {
    explicit Screen(DisplayDescription display);

    // The display holding the active window (else the primary); none when the
    // window system reports no display.
    static std::optional<Screen> main();
    // Every display, in the window system's order.
    static std::vector<Screen> all();

    // The visible frame with y counted down from the display's own top, every
    // component truncated toward zero.
    static CGRect visibleBoundsOf(const DisplayDescription& display);

    std::string name;
    CGRect bounds;
    CGRect visibleBounds;
    DisplayDescription nsScreen;
};

} // namespace navorel
