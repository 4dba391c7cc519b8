#pragma once

#include "Workspace/DesktopTies.h"

#include <optional>
#include <vector>

namespace navorel::x11 {

// The desktop's top-level windows as the workspace reads them. A look reads
// a property of every window, and with hundreds of windows one round trip
// to the X server each would cost most of the look (on a busy machine each
// waits for the server's turn on a processor): every request of a pass is
// sent before the first reply is awaited.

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
