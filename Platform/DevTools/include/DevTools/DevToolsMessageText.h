#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Browser messages carry page text as it is, and a page may hold text that
// is not valid Unicode: a lone UTF-16 surrogate arrives as a "\ud800" escape
// without its partner, or as the three bytes that would encode it. A JSON
// reader refuses both; the message is repaired so each such piece reads as
// U+FFFD, and everything else stays as it was.
std::string withReplacementCharacters(std::string_view message);

// A browser message as the connection reads it: parsed, else parsed again
// with its broken Unicode replaced; discarded when neither reads.
nlohmann::json parsedDevToolsMessage(std::string_view message);

// The "id" of a reply that still cannot be read, so its caller hears of the
// failure instead of waiting for an answer that never comes.
std::optional<std::int64_t> replyIdentifier(std::string_view message);

} // namespace navorel
