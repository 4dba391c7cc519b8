#pragma once

#include "ActionTransport/ActionProtocol.h"

#include <string>

namespace navorel {

// An action as the application describes it, as text for a person: its
// title, then each parameter with its type, whether it is required, its
// default and its allowed values.
std::string describedAction(const ActionProtocol::ActionDescription& action);

} // namespace navorel
