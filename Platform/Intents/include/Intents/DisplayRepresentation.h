#pragma once

#include "Intents/LocalizedText.h"

#include <optional>

namespace navorel {

// How one value (an option, an entity) is shown: a title and an optional
// subtitle.
struct DisplayRepresentation {
    LocalizedText title;
    std::optional<LocalizedText> subtitle;

    nlohmann::json toJSON() const {
        nlohmann::json out = {{"title", title.resolved()}};
        if (subtitle) out["subtitle"] = subtitle->resolved();
        return out;
    }
};

} // namespace navorel
