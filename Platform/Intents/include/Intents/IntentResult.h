#pragma once

#include "Intents/IntentValue.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace navorel {

// What a successful action hands back: a value, or nothing.
class IntentResult {
public:
    static IntentResult result() { return IntentResult(); }

    template <class T>
        requires IntentValue<T>
    static IntentResult result(const T& value) {
        IntentResult out;
        out.value_ = IntentValueTraits<T>::encode(value);
        return out;
    }

    // The value in its JSON form; none for an empty result.
    const std::optional<nlohmann::json>& value() const { return value_; }

    // {"value": ...} or {} for an empty result. A result being handed on
    // gives up its value rather than copying it: a list of hundreds of tabs
    // is a large tree.
    nlohmann::json toJSON() const&;
    nlohmann::json toJSON() &&;
    static std::optional<IntentResult> fromJSON(const nlohmann::json& json);

private:
    std::optional<nlohmann::json> value_;
};

} // namespace navorel
