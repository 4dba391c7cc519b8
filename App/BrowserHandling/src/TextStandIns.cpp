/*
 * Lower-cases UTF-8 text through ICU with the root locale, so no language's special casing
 * applies, and tells whether text holds only white space by decoding it one code point at a time.
 */
#include "TextStandIns.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace navorel::browser_text {

namespace {
// Line breaks and the control white-space characters are listed by value; any other space
// character is found by its Unicode category.
bool isWhitespaceOrNewline(UChar32 c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return u_charType(c) == U_SPACE_SEPARATOR;
    }
}
} // namespace

std::string lowercased(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

bool isBlank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // A negative code point marks ill-formed UTF-8, which counts as not blank; empty text
        // never enters the loop and is blank.
        if (c < 0 || !isWhitespaceOrNewline(c)) return false;
    }
    return true;
}

} // namespace navorel::browser_text
