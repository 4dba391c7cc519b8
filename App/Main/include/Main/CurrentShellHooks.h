#pragma once

#include "Shell/ShellHooks.h"

namespace navorel {

// The shell's operations as the application provides them: the main window
// with its tabs and onboarding, and the update library's checks.
ShellHooks currentShellHooks();

} // namespace navorel
