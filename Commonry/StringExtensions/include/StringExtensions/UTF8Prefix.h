#pragma once

#include <cstddef>
#include <string_view>

namespace navorel {

// `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

} // namespace navorel
