/*
 * Turns a key, English default and arguments into display text, either through the localisation
 * catalogue or as given text.
 */
#include "Intents/LocalizedText.h"

#include "Localization/Localization.h"

namespace navorel {

LocalizedText LocalizedText::verbatim(std::string text) {
    LocalizedText value;
    value.englishDefault = std::move(text);
    value.isVerbatim = true;
    return value;
}

std::string LocalizedText::resolved() const {
    // Verbatim text skips the catalogue lookup but still has its placeholders filled from the
    // arguments.
    const std::string pattern = isVerbatim ? englishDefault : localized(key, englishDefault, comment);
    return withPlaceholdersFilled(pattern, arguments);
}

nlohmann::json LocalizedText::toJSON() const {
    nlohmann::json out = nlohmann::json::object();
    // Verbatim text has no catalogue key, so only "text" is written for it.
    if (!isVerbatim) out["key"] = key;
    out["text"] = resolved();
    return out;
}

} // namespace navorel
