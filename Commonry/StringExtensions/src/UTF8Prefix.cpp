/*
 * Cuts UTF-8 text at a byte limit, backing up to a sequence start.
 */
#include "StringExtensions/UTF8Prefix.h"

namespace navorel {

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

} // namespace navorel
