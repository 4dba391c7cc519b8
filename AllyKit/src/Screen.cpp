#include "AllyKit/Screen.h"

#include "Dependencies/DependencyValues.h"

#include <cmath>

namespace navorel {

namespace {

CGRect rectOf(const WindowRect& r) { return {{r.x, r.y}, {r.width, r.height}}; }

// Values no display has (not finite, beyond 64 bits) count as 0.
double whole(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
    return std::trunc(value);
}

} // namespace

Screen::Screen(DisplayDescription display)
    : name(display.name), bounds(rectOf(display.frame)), visibleBounds(visibleBoundsOf(display)), nsScreen(std::move(display)) {}

std::optional<Screen> Screen::main() {
    auto display = mainDisplay(*dependency<WindowSystemKey>());
    if (!display) return std::nullopt;
    return Screen(std::move(*display));
}

std::vector<Screen> Screen::all() {
    std::vector<Screen> out;
    for (auto& display : displays(*dependency<WindowSystemKey>())) out.emplace_back(std::move(display));
    return out;
}

CGRect Screen::visibleBoundsOf(const DisplayDescription& display) {
    const WindowRect& f = display.frame;
    const WindowRect& v = display.visibleFrame;
    return {{whole(v.x), whole(f.height - v.y - v.height)}, {whole(v.width), whole(v.height)}};
}

} // namespace navorel
