#pragma once

#include "BrowserHandling/BrowserWindowEntity.h"
#include "Intents/Parameter.h"

#include <string>
#include <string_view>

namespace navorel {

// The required window of an action that works on one given window: titled
// and described by the action, asked for with the frame's question.
ParameterDefinition<BrowserWindowEntity> requiredWindowParameter(std::string_view action, std::string description);

// The lines that find the given window by its own identifier and set
// REQUESTED_WINDOW, or answer failure code 7 when the browser has no such window.
std::string requestedWindowLines(const BrowserWindowEntity& window);

} // namespace navorel
