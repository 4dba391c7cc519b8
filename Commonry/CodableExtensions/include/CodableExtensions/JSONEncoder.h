#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace navorel {

struct JSONOutputFormatting {
    // Indented by two spaces, one member per line, " : " between key and value.
    bool prettyPrinted = false;
    // Object keys are always written in ascending order (the JSON values keep
    // them sorted); the option is kept so callers can say what they rely on.
    bool sortedKeys = false;
    // Without it a solidus inside a text is written as "\/".
    bool withoutEscapingSlashes = false;

    bool operator==(const JSONOutputFormatting&) const = default;
};

struct JSONEncodingError {
    std::string message;
};

// Writes JSON text as the system's JSON writers do: compact unless asked
// otherwise, solidus escaped, integral numbers without a fraction.
class JSONEncoder {
public:
    JSONOutputFormatting outputFormatting;

    // Fails on text that is not valid UTF-8.
    std::expected<std::string, JSONEncodingError> encode(const nlohmann::json& value) const;
    // The same, keeping object members in the order they were read.
    std::expected<std::string, JSONEncodingError> encode(const nlohmann::ordered_json& value) const;
};

} // namespace navorel
