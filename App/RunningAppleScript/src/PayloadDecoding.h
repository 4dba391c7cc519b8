#pragma once

#include "Dependencies/DependencyValues.h"
#include "EncodingExtensions/JSONDecoding.h"
#include "RunningAppleScript/ScriptRunError.h"
#include "StringExtensions/StringExtensions.h"

#include <string_view>

namespace navorel {

// A reply's payload decoded into a run's result type. Texts, Booleans and
// lists of texts go through the shared JSON parsing as they are; the tab,
// window and playground records decode with their own decoders after the
// shared parsing, and fail the same way (logged, `unableToDecodeJSON`).
template <class T>
ScriptRunResult<T> decodePayload(std::string_view payload) {
    if constexpr (JSONDecodable<T>) {
        auto value = parseJSON<T>(payload);
        if (!value) return std::unexpected(value.error());
        return std::move(*value);
    } else {
        auto document = parseJSON<nlohmann::json>(payload);
        if (!document) return std::unexpected(document.error());
        auto value = decodeJSONValue<T>(*document);
        if (!value) {
            dependency<StringExtensionsLogKey>()(value.error().description());
            return std::unexpected(StringError::unableToDecodeJSON);
        }
        return std::move(*value);
    }
}

} // namespace navorel
