#pragma once

#include "Workspace/DesktopTies.h"

#include <optional>
#include <vector>

namespace navorel::x11 {

// The desktop's top-level windows as the workspace reads them. An action
// reads the windows several times (to find its program, to bring it
// forward, to see that it shows), and a desktop may show hundreds: each
// pass reads the list of windows afresh, but the marks of a window only
// when it is new, has changed them or was not read before, over one
// connection kept from pass to pass (see Display in X11Windows.cpp). What
// a pass reads of many windows it asks for at once, every request sent
// before the first reply is awaited (on a busy machine each round trip
// waits for the server's turn on a processor).

// Whether an X display is named ($DISPLAY set and not empty).
bool displayNamed();

// The process id of the window the window manager reports as active.
std::optional<int> activeWindowProcess();

// Whether a top-level window belongs to process `pid`.
bool hasWindowOfProcess(int pid);

// What each top-level window that names its process says of its program.
std::vector<WindowMarks> topLevelWindowMarks();

// Asks the window manager to activate the topmost window of `pid` (raising
// and focusing it directly where no window manager runs). False when the
// process has no window or there is no display.
bool activateWindowOfProcess(int pid);

} // namespace navorel::x11
