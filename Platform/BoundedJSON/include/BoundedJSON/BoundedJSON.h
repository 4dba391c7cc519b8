#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace navorel {

// How deeply arrays and objects may nest in JSON we accept from outside.
// Everything that walks a JSON value (writing it, decoding it, turning it into
// a script value) recurses once per level; a peer must not be able to choose
// that depth. Far above anything an action, a setting or a page result needs.
inline constexpr std::size_t maximumJSONDepth = 256;

// Whether the arrays and objects of `text` nest at most `maximumDepth` deep.
// Looks only at brackets outside strings, so it answers for any text, JSON or
// not, in one pass without building anything.
bool jsonNestingWithin(std::string_view text, std::size_t maximumDepth = maximumJSONDepth);

// Parses `text` as nlohmann::json::parse(text, nullptr, false) does, but a
// text nested deeper than `maximumDepth` is refused the same way as one that
// is not JSON: the answer is discarded (`is_discarded()`).
nlohmann::json parseBoundedJSON(std::string_view text, std::size_t maximumDepth = maximumJSONDepth);

// The same parse for a text whose order of object members means something:
// they stay in the order the text gives them.
nlohmann::ordered_json parseBoundedOrderedJSON(std::string_view text, std::size_t maximumDepth = maximumJSONDepth);

// The same parse, saying why a text is refused: that it nests too deeply, or
// the parser's own message with the place of the fault.
std::expected<nlohmann::json, std::string> parseBoundedJSONWithReason(std::string_view text,
                                                                     std::size_t maximumDepth = maximumJSONDepth);

// A short preview of a value for messages, at most `maximumCharacters`
// (ending in "..." when cut). It writes only what it shows, so a huge or
// deeply nested value costs no more than a small one.
std::string jsonPreview(const nlohmann::json& value, std::size_t maximumCharacters = 60);

} // namespace navorel
