/*
 * Forwards the desktop window queries (a named display, the process of the active window, a
 * process's windows) to the X11 helpers.
 */
#include "Workspace/DesktopWindows.h"

#include "X11Windows.h"

namespace navorel::desktop_windows {

bool displayAvailable() { return x11::displayNamed(); }

std::optional<int> frontmostWindowProcess() { return x11::activeWindowProcess(); }

bool hasWindow(int pid) { return x11::hasWindowOfProcess(pid); }

} // namespace navorel::desktop_windows
