#pragma once

// There is one keyboard and one input focus. The actions that bring a
// program forward to give it input take turns at them, first come first
// served: a key action from bringing its program forward through its last
// key, a menu action from bringing its program forward through pressing the
// item. Otherwise one moves the focus to its program while another is
// sending keys to its own, and keys land in the wrong program or typing
// stops half way. Requests that run no action never take a turn.

#include "BrowserHandling/TargetContext.h"
#include "Concurrency/TurnQueue.h"
#include "Intents/IntentError.h"
#include "KeyActions/KeyActionFrame.h"

#include <expected>

namespace navorel {

using InputTurn = TurnQueue::Turn;

// How long an action waits for its turn: as long as one typing action may
// type.
inline constexpr double inputTurnWaitLimit = keyActionTimeLimit;

// What the turn is for, which the error of a turn that did not come names.
enum class InputUse { keys, menu };

// Waits, up to `inputTurnWaitLimit`, for the turn. When it does not come,
// fails with `appCouldNotBeActivated`, naming `target` and saying that other
// actions kept the keyboard and the focus that long.
std::expected<InputTurn, IntentError> takeInputTurn(const TargetContext& target, InputUse use);

} // namespace navorel
