#pragma once

#include "CodableExtensions/JSONEncoder.h"

#include <expected>
#include <string>

namespace navorel {

// A dictionary (a JSON object) as pretty-printed JSON text.
std::expected<std::string, JSONEncodingError> toJSONString(const nlohmann::json& dictionary);

} // namespace navorel
