#pragma once

#include "EncodingExtensions/DecodeError.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace navorel {

// The result of the run-AppleScript action: the JSON text of the value the
// user's script left in RETURN_VALUE.
struct AppleScriptPlaygroundData {
    std::string returnValue;

    static std::expected<AppleScriptPlaygroundData, DecodeError> fromJSON(const nlohmann::json& json);
    nlohmann::json toJSON() const;
};

void to_json(nlohmann::json& json, const AppleScriptPlaygroundData& value);

} // namespace navorel
