#pragma once

#include "EncodingExtensions/ParseJSON.h"
#include "RunningAppleScript/ScriptRunError.h"

#include <string_view>

namespace navorel {

// A reply's payload decoded into a run's result type: texts, Booleans, lists
// of texts and the tab, window and playground records alike go through the
// shared JSON parsing, which logs a failure and answers `unableToDecodeJSON`.
// The payload is let go once parsed.
template <class T>
ScriptRunResult<T> decodePayload(std::string payload) {
    auto value = parseOwnedJSON<T>(std::move(payload));
    if (!value) return std::unexpected(value.error());
    return std::move(*value);
}

} // namespace navorel
