#pragma once

#include "Workspace/DesktopTies.h"

#include <optional>
#include <vector>

namespace navorel::x11 {

// Whether an X display is named ($DISPLAY set and not empty).
bool displayNamed();

// The process id of the window the window manager reports as active.
std::optional<int> activeWindowProcess();

// Whether a top-level window belongs to process `pid`.
bool hasWindowOfProcess(int pid);

// What each top-level window that names its process says of its program:
// one pass over the windows, whatever the number of processes asked about.
std::vector<WindowMarks> topLevelWindowMarks();

// Asks the window manager to activate the topmost window of `pid` (raising
// and focusing it directly where no window manager runs). False when the
// process has no window or there is no display.
bool activateWindowOfProcess(int pid);

} // namespace navorel::x11
