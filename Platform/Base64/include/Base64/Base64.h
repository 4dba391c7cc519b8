#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace navorel {

// Standard base64 (RFC 4648, section 4: the "+/" alphabet, "=" padding, no
// line breaks), the one spelling of bytes in our JSON: stored data values
// and the files that actions take and give.
std::string base64Encoded(std::string_view bytes);

// The bytes that `text` spells, or none unless `text` is exactly what
// base64Encoded writes for them: only letters of the alphabet, a length that
// is a multiple of four, padding only at the end and only as much as the last
// group needs, and the bits that padding leaves over all zero. White space
// and line breaks are refused too. Strict so that one text always means one
// content, whoever wrote it.
std::optional<std::string> base64Decoded(std::string_view text);

} // namespace navorel
