#pragma once

#include "Intents/ActionRegistry.h"

namespace navorel {

// Adds every action of the product (and the option enumerations published
// without a parameter) to `registry`. The application and the front end both
// fill their registry from here, so an action exists in both at once.
void registerAllActions(ActionRegistry& registry);

} // namespace navorel
