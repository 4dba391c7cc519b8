#pragma once

#include "EncodingExtensions/JSONDecoding.h"

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace navorel {

// The failure of parseJSON. It carries no message of its own: what went
// wrong is in the log line parseJSON writes.
enum class StringError { unableToDecodeJSON };

// Where parseJSON's failure lines go: the system log, category
// "StringExtensions", where the system has always logged them. Tests
// substitute a sink to observe them.
struct ParseJSONLogKey {
    using Value = std::function<void(std::string_view errorLine)>;
    static Value liveValue();
    static Value testValue() { return liveValue(); }
};

namespace detail {
std::expected<nlohmann::json, DecodeError> parseJSONDocument(std::string_view text);
void logJSONDecodingFailure(const DecodeError& error);

template <class T>
std::expected<T, StringError> decodeParsedJSON(const std::expected<nlohmann::json, DecodeError>& document) {
    if (!document) {
        logJSONDecodingFailure(document.error());
        return std::unexpected(StringError::unableToDecodeJSON);
    }
    auto value = decodeJSONValue<T>(*document);
    if (!value) {
        logJSONDecodingFailure(value.error());
        return std::unexpected(StringError::unableToDecodeJSON);
    }
    return std::move(*value);
}
} // namespace detail

// Decodes the text as JSON into T (see JSONDecoding.h for the strict rules),
// nested no deeper than any JSON from outside may be. A failure writes the
// decoder's error to the log and answers StringError::unableToDecodeJSON.
template <class T>
std::expected<T, StringError> parseJSON(std::string_view text) {
    return detail::decodeParsedJSON<T>(detail::parseJSONDocument(text));
}

// The same for a text handed over, which goes as soon as it is parsed: a
// large text need not stay beside its tree and the value decoded from it.
template <class T>
std::expected<T, StringError> parseOwnedJSON(std::string text) {
    const auto document = detail::parseJSONDocument(text);
    std::string().swap(text);
    return detail::decodeParsedJSON<T>(document);
}

} // namespace navorel
