#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace navorel::x11 {

// The 32-bit items of a window property of `type` (CARDINAL, WINDOW, ATOM),
// which Xlib hands out as longs; none when the window lacks the property or
// holds it in another type or format.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, const char* name, Atom type);

// The bytes of a text property (STRING or UTF8_STRING: WM_CLASS, a
// toolkit's application id) as the window holds them, inner NULs included;
// none when the window lacks it or holds it in another format.
std::optional<std::string> text(Display* display, Window window, const char* name);

// The process that owns a window, from its _NET_WM_PID; none when the
// window does not name one.
std::optional<int> processOfWindow(Display* display, Window window);

} // namespace navorel::x11
