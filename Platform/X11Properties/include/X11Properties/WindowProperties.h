#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace navorel::x11 {

// The 32-bit items of a window property of `type` (CARDINAL, WINDOW, ATOM),
// which Xlib hands out as longs; none when the window lacks the property or
// holds it in another type or format.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, const char* name, Atom type);

// The process that owns a window, from its _NET_WM_PID; none when the
// window does not name one.
std::optional<int> processOfWindow(Display* display, Window window);

} // namespace navorel::x11
