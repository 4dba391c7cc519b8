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

// The browser parameter, which takes any running program as well: keys go to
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

// Brings the target's running program forward for the keys. A program that
// is not running is not started for them: keys sent while it starts would
// reach whatever has the focus, or nothing. Nor is anything raised when no
// key can be posted at all (no display to post them to), rather than a
// success for keys nobody got; a single key that cannot be made is skipped
// later instead, and the action goes on. Either way the action fails with
// `appCouldNotBeActivated`.
std::expected<void, IntentError> bringTargetForward(const TargetContext& target);

} // namespace navorel
