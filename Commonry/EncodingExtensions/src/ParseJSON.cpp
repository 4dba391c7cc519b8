/*
 * Holds the non-template halves of parseJSON: parsing through the bounded parser, which limits
 * nesting, and sending each failure's description to the log sink found through the dependency
 * system.
 */
#include "EncodingExtensions/ParseJSON.h"

#include "BoundedJSON/BoundedJSON.h"
#include "Dependencies/DependencyValues.h"
#include "Logging/SystemLog.h"

namespace navorel {

namespace detail {

std::expected<nlohmann::json, DecodeError> parseJSONDocument(std::string_view text) {
    // The parser's own reason is appended, so the log line says why the text was rejected.
    auto document = parseBoundedJSONWithReason(text);
    if (!document) {
        return std::unexpected(
            DecodeError{DecodeError::Kind::dataCorrupted, {}, "The given data was not valid JSON. " + document.error()});
    }
    return std::move(*document);
}

void logJSONDecodingFailure(const DecodeError& error) {
    dependency<ParseJSONLogKey>()(error.description());
}

} // namespace detail

ParseJSONLogKey::Value ParseJSONLogKey::liveValue() {
    return [](std::string_view errorLine) {
        static const SystemLog log("StringExtensions");
        log.error(errorLine);
    };
}

} // namespace navorel
