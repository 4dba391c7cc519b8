#pragma once

#include "WindowSystem/WindowSystem.h"

#include <optional>
#include <string_view>
#include <vector>

namespace navorel {

// The client window of process `pid` that an accessibility frame with this
// name and these extents (root-window coordinates; none when unknown) stands
// for: the one window of the process with that name, or among several with
// that name (or, when none has it, among all of the process's windows) the
// one whose client area or frame has those extents; a frame without a name,
// when none fits, stands for the process's only window. None when no window
// or more than one fits: acting on the wrong window is worse than not acting.
std::optional<WindowId> matchClientWindow(const std::vector<ClientWindow>& clients, int pid, std::string_view name,
                                          std::optional<WindowRect> extents);

} // namespace navorel
