#pragma once

#include "Shell/ShellHooks.h"

namespace navorel {

// The shell's operations as the application provides them today: a plain
// main window, and update checks that only say they were asked for.
ShellHooks currentShellHooks();

} // namespace navorel
