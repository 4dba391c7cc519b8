#pragma once

#include "Intents/ActionRegistry.h"

#include <expected>
#include <string>
#include <string_view>

namespace navorel {

// The registered action a person means by `name`: the name itself, or the
// one action whose name ends in "_" followed by it, so "GetListOfTabs" finds
// "QxNv_Release_GetListOfTabs". An unknown name is a usage error that offers
// the nearest registered names.
std::expected<std::string, std::string> resolveActionName(const ActionRegistry& registry, std::string_view name);

} // namespace navorel
