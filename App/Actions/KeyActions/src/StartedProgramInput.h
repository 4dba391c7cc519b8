#pragma once

// When keys may go to a program that the key action has just started. Its
// window shows, and takes the keyboard, a while before the program takes
// keys: until its own focus is on a control (a browser: until its first page
// has painted), the keys that reach it are dropped.

#include "BrowserHandling/TargetContext.h"
#include "Workspace/Workspace.h"

#include <expected>
#include <memory>

namespace navorel {

// How long a program the action started may take, once its window shows,
// until it takes keys: a cold start on a busy machine.
inline constexpr double inputWaitLimit = 10;

// How long the keyboard must have stayed with a program that tells nothing
// of its own focus (it is not on the accessibility bus) before keys go to it.
inline constexpr double keyboardSettleTime = 1;

// Why a program the action started did not take keys.
enum class InputRefusal {
    // None of its windows took the keyboard.
    keyboardNotTaken,
    // Its window held the keyboard, but nothing in it took the focus.
    noFocusedControl,
    // The page in the browser's front window did not get ready.
    pageNotReady,
    // It ended meanwhile.
    ended,
};

// Waits, up to `inputWaitLimit`, until the program that the activation of
// `target` has just started takes keys:
// - a supported browser once the page in its front window has loaded,
//   painted and holds the focus, the same page in two looks in a row;
// - any other program once one of its windows holds the keyboard focus and,
//   on the accessibility bus, an element in its active window holds the
//   program's own focus; of a program that is not on the bus only the first
//   can be seen, and it counts once it has held for `keyboardSettleTime`.
std::expected<void, InputRefusal> awaitStartedProgramInput(const TargetContext& target,
                                                           const std::shared_ptr<RunningApplication>& application);

} // namespace navorel
