#pragma once

#include "EncodingExtensions/DecodeError.h"
#include "State/AssistiveAccessStatus.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <string>

namespace navorel {

// What is remembered of one browser: whether it may be controlled, and the
// version its latest script reply reported ("-" until one did).
struct BrowserState {
    AssistiveAccessStatus assistiveAccess = AssistiveAccessStatus::unknown;
    std::string version = "-";

    // Both members are required; other members are ignored.
    static std::expected<BrowserState, DecodeError> fromJSON(const nlohmann::json& json);

    friend bool operator==(const BrowserState&, const BrowserState&) = default;
};

void to_json(nlohmann::json& json, const BrowserState& state);

// Browser states by lower-cased bundle identifier.
using BrowserStates = std::map<std::string, BrowserState>;

} // namespace navorel
