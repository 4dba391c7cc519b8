#pragma once

#include "BrowserHandling/TargetContext.h"
#include "StringExtensions/StringExtensions.h"

#include <string>
#include <string_view>

namespace navorel::entity_identifiers {

// The target's id, a colon and the browser's own identifier: unique across
// browsers, which reuse each other's tab and window numbers.
inline std::string fullID(const TargetContext& target, std::string_view browserLevelID) {
    return target.id() + ":" + std::string(browserLevelID);
}

// Everything after the first colon; the browser's own identifier may itself
// hold colons (Safari tabs are "window:position").
inline std::string browserLevelID(std::string_view fullID) { return replacing(fullID, "^.+?:", ""); }

} // namespace navorel::entity_identifiers
