/*
 * Writes a result as an object with an optional "value" member and reads it back.
 */
#include "Intents/IntentResult.h"

namespace navorel {

nlohmann::json IntentResult::toJSON() const& {
    nlohmann::json out = nlohmann::json::object();
    if (value_) out["value"] = *value_;
    return out;
}

// The rvalue overload moves the stored value into the JSON instead of copying it.
nlohmann::json IntentResult::toJSON() && {
    nlohmann::json out = nlohmann::json::object();
    if (value_) out["value"] = std::move(*value_);
    return out;
}

std::optional<IntentResult> IntentResult::fromJSON(const nlohmann::json& json) {
    // Any object carrying an "error" member is a failure, not a result; an object without "value"
    // is a result with no value.
    if (!json.is_object() || json.contains("error")) return std::nullopt;
    IntentResult out;
    if (auto it = json.find("value"); it != json.end()) out.value_ = *it;
    return out;
}

} // namespace navorel
