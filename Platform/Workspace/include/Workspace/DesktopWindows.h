#pragma once

#include <optional>

namespace navorel {

// The desktop's top-level windows as far as other layers need them. Without
// a display there is no window in front and no process shows a window.
namespace desktop_windows {

// Whether a display is named for this process ($DISPLAY).
bool displayAvailable();

// The process owning the window the window manager reports as active.
std::optional<int> frontmostWindowProcess();

// Whether process `pid` has a top-level window.
bool hasWindow(int pid);

} // namespace desktop_windows

} // namespace navorel
