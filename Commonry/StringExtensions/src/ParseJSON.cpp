/*
 * Builds, describes and logs JSON decoding errors. A description joins the error's coding path
 * onto its message, and `within` prepends one outer component as the error is passed outward. The
 * detail helpers produce the standard mismatch and missing-key errors, and they parse a document
 * only after it passes a nesting check. Failures are logged through the StringExtensionsLogKey
 * dependency, whose live value writes to a SystemLog.
 */
#include "StringExtensions/StringExtensions.h"
#include "BoundedJSON/BoundedJSON.h"

#include "Dependencies/DependencyValues.h"
#include "Logging/SystemLog.h"

namespace navorel {

std::string JSONDecodingError::description() const {
    if (codingPath.empty()) return message;
    std::string path;
    for (const auto& component : codingPath) {
        // Components are joined in stored order, so {"items", "0"} gives "message (coding path:
        // items → 0)".
        if (!path.empty()) path += " → ";
        path += component;
    }
    return message + " (coding path: " + path + ")";
}

// Rvalue-qualified so the error is moved through. Inserting at the front means that wrapping once
// at each level outward leaves the outermost component first.
JSONDecodingError JSONDecodingError::within(std::string component) && {
    codingPath.insert(codingPath.begin(), std::move(component));
    return std::move(*this);
}

namespace detail {

JSONDecodingError jsonKindMismatch(std::string_view expected, const nlohmann::json& found) {
    return {"Expected to decode " + std::string(expected) + " but found " + found.type_name() + " instead."};
}

JSONDecodingError jsonMissingKey(std::string_view key) {
    return {"No value associated with key \"" + std::string(key) + "\"."};
}

JSONDecoded<nlohmann::json> parseJSONDocument(std::string_view text) {
    // The nesting check runs before the parser ever sees the text, so deep input is rejected with
    // its own message.
    if (!jsonNestingWithin(text)) return std::unexpected(JSONDecodingError{"The given data was not valid JSON. It nests too deeply."});
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(JSONDecodingError{"The given data was not valid JSON. " + std::string(error.what())});
    }
}

void logJSONDecodingFailure(const JSONDecodingError& error) {
    dependency<StringExtensionsLogKey>()(error.description());
}

} // namespace detail

StringExtensionsLogKey::Value StringExtensionsLogKey::liveValue() {
    return [](std::string_view errorLine) {
        // The function-local static creates the log once, on the first logged failure, and every
        // later call reuses it.
        static const SystemLog log("StringExtensions");
        log.error(errorLine);
    };
}

} // namespace navorel
