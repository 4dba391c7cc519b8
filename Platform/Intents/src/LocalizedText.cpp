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
    const std::string pattern = isVerbatim ? englishDefault : localized(key, englishDefault, comment);
    if (arguments.empty()) return pattern;
    std::string out;
    out.reserve(pattern.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '@' && next < arguments.size()) {
            out += arguments[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

nlohmann::json LocalizedText::toJSON() const {
    nlohmann::json out = nlohmann::json::object();
    if (!isVerbatim) out["key"] = key;
    out["text"] = resolved();
    return out;
}

} // namespace navorel
