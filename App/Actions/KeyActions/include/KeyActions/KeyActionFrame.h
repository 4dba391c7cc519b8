#pragma once

// What the two key actions share: their modifier parameters, the flags those
// give and the target they bring forward before the keys go out.

#include "BrowserHandling/TargetContext.h"
#include "Intents/IntentError.h"
#include "Intents/Parameter.h"
#include "Keyboard/KeyboardSystem.h"
#include "KeyActions/KeyboardModifiersStatus.h"

#include <expected>

namespace navorel {

// How long a key action may go on sending keys. A text that would take
// longer (its length times the delay between keys) would hold its worker,
// and the application's automatic shutdown, long after the workflow stopped
// waiting for the answer: the rest is not typed and the action fails.
inline constexpr double keyActionTimeLimit = 100;

// The browser parameter, which takes any installed program as well: keys go to
// every program, not to browsers only.
ParameterDefinition<TargetContext> keyTargetContextParameter();

// Defaults to without modifiers.
ParameterDefinition<KeyboardModifiersStatus> modifiersStatusParameter();

// The switch of one modifier: "Cmd", "Ctrl", "Fn", "Opt" or "Shift", with
// the key as its help text shows it and the key's name.
ParameterDefinition<bool> modifierSwitchParameter(const std::string& modifier, const std::string& keyText,
                                                  const std::string& keyName);

// The flags of the switches that are on, or none at all while modifiers are
// disabled: a switch left on from an earlier setting must not turn typing
// into shortcuts.
CGEventFlags keyActionFlags(KeyboardModifiersStatus status, bool cmd, bool ctrl, bool fn, bool opt, bool shift);

// How long keys wait for the window manager to hand the keyboard to their
// program once it was asked to bring it forward; it answers at once and
// moves the focus a few milliseconds later.
inline constexpr double keyboardFocusWaitLimit = 2;

// Activates the target's program for the keys (see
// `TargetContext::activateApp`: an installed program that does not run is
// started and its window waited for), waits until a program it started
// takes keys (see `awaitStartedProgramInput`) and until one of its windows
// holds the keyboard focus, answering the program. Keys posted before that
// would go to the program that was in front, or nowhere. Nothing is
// activated when no key can be posted at all (no display to post them to),
// rather than a success for keys nobody got; a single key that cannot be
// made is skipped later instead, and the action goes on. Each of these fails
// with `appCouldNotBeActivated`, as do a program that could not be had, a
// program started for the keys that did not take them in time, and a
// program none of whose windows took the focus in time (it has none, or the
// one it has refuses the focus); each message names the program and says
// why. A program that ran and ended meanwhile fails with `appQuit`.
std::expected<std::shared_ptr<RunningApplication>, IntentError> bringTargetForward(const TargetContext& target);

// Waits, up to `keyboardFocusWaitLimit`, until the program brought forward
// for `target` holds the keyboard focus: the check before every further key
// of a run, which another window may take the focus from. `typed` keys went
// out so far; the error says so.
std::expected<void, IntentError> awaitKeyboardFocus(const TargetContext& target, const RunningApplication& application,
                                                    std::size_t typed);

} // namespace navorel
