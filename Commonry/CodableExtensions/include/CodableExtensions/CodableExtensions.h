#pragma once

#include "CodableExtensions/JSONEncoder.h"

#include <optional>
#include <string>

namespace navorel {

namespace codable_detail {
void logEncodingFailure(const JSONEncodingError& error);
}

// A value as JSON text, or none (and a log line) when it cannot be encoded.
// Formatting options, when given, are set on the encoder and stay there.
// `T` is anything nlohmann-json converts (records through their `to_json`).
template <class T>
std::optional<std::string> toJSON(const T& value, JSONEncoder& encoder,
                                  std::optional<JSONOutputFormatting> outputFormatting = std::nullopt) {
    if (outputFormatting) encoder.outputFormatting = *outputFormatting;
    auto encoded = encoder.encode(nlohmann::json(value));
    if (!encoded) {
        codable_detail::logEncodingFailure(encoded.error());
        return std::nullopt;
    }
    return std::move(*encoded);
}

} // namespace navorel
