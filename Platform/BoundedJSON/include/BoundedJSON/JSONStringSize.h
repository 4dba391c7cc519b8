#pragma once

#include <cstddef>
#include <string_view>

namespace navorel {

// What a text costs in an answer: the bytes it takes as a JSON string the way
// the action socket writes it (`nlohmann::json::dump` without ASCII escapes,
// broken UTF-8 replaced). A bound on what an answer carries has to count
// these, not the text's own bytes: a line feed or a quotation mark takes two,
// another control character six, and each broken sequence becomes the three
// bytes of U+FFFD.

// The whole string, its two quotation marks included.
std::size_t jsonStringSize(std::string_view text);

// The longest start of `text` whose characters take at most `maximumSize`
// bytes as such a string (its quotation marks not counted); a character is
// never split.
std::string_view jsonStringPrefix(std::string_view text, std::size_t maximumSize);

} // namespace navorel
