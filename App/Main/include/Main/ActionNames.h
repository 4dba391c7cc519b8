#pragma once

#include "Intents/ActionRegistry.h"

#include <expected>
#include <string>
#include <string_view>

namespace navorel {

// The registered action a person means by `name`: the name itself, the
// one action whose name ends in "_" followed by it, so "GetListOfTabs" finds
// "QxNv_Release_GetListOfTabs", or the one action whose title it is in any
// case and spacing ("get browser tabs", "GetBrowserTabs"). An unknown name is
// a usage error that offers the nearest names and titles (a name too long to
// be a mistyped one is refused at once, quoted by its start and size); a name
// or title that fits more than one action is refused with them.
std::expected<std::string, std::string> resolveActionName(const ActionRegistry& registry, std::string_view name);

} // namespace navorel
