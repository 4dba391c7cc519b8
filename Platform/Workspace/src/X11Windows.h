#pragma once

#include <optional>

namespace navorel::x11 {

// Whether an X display is named ($DISPLAY set and not empty).
bool displayNamed();

// The process id of the window the window manager reports as active.
std::optional<int> activeWindowProcess();

// Whether a top-level window belongs to process `pid`.
bool hasWindowOfProcess(int pid);

// Asks the window manager to activate the topmost window of `pid` (raising
// and focusing it directly where no window manager runs). False when the
// process has no window or there is no display.
bool activateWindowOfProcess(int pid);

} // namespace navorel::x11
