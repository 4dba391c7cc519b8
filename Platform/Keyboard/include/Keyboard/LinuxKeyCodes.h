#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <optional>

namespace navorel {

// The X key code (evdev code + 8) of the key in the position that a virtual
// key code names; none for codes that name no key here (fn, the unused
// codes, everything from 128 up).
std::optional<unsigned> linuxKeyCode(CGKeyCode keyCode);

} // namespace navorel
