#pragma once

#include <unicode/unistr.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace navorel::unicode {

icu::UnicodeString toUnicode(std::string_view text);
std::string toUTF8(const icu::UnicodeString& text);

// Byte offsets of the user-perceived character boundaries, 0 and the text's
// size included.
std::vector<std::size_t> characterBoundaries(std::string_view text);

// Whether the character starting at `offset` begins with a White_Space code point.
bool startsWithWhiteSpace(std::string_view text, std::size_t offset);

} // namespace navorel::unicode
