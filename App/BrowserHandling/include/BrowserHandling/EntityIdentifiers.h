#pragma once

#include "BrowserHandling/TargetContext.h"

#include <string>
#include <string_view>

namespace navorel::entity_identifiers {

// The target's id, a colon and the browser's own identifier: unique across
// browsers, which reuse each other's tab and window numbers.
inline std::string fullID(const TargetContext& target, std::string_view browserLevelID) {
    return target.id() + ":" + std::string(browserLevelID);
}

// Everything after the first colon that has something before it; the
// browser's own identifier may itself hold colons (Safari tabs are
// "window:position"). A text with a line break before that colon is no full
// identifier and stays whole. Lists of hundreds of tabs read this for every
// tab, so it is plain text work rather than a pattern.
inline std::string browserLevelID(std::string_view fullID) {
    const auto colon = fullID.find(':', 1);
    if (colon == std::string_view::npos) return std::string(fullID);
    const std::string_view before = fullID.substr(0, colon);
    static constexpr std::string_view lineBreaks[] = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    for (const auto lineBreak : lineBreaks) {
        if (before.find(lineBreak) != std::string_view::npos) return std::string(fullID);
    }
    return std::string(fullID.substr(colon + 1));
}

} // namespace navorel::entity_identifiers
