/*
 * Small text helpers for building script text, on top of ICU. replacingRegex converts UTF-8 to ICU
 * strings, walks the matches and splices in a literal replacement, while escaped works byte by
 * byte. isBlank and trimmingWhitespace decode UTF-8 in place with ICU's U8 macros and share one
 * definition of white space; isBlank also accepts line breaks.
 */
#include "TextStandIns.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace navorel::script_text {

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Tab plus every character of Unicode category Zs. Line breaks are not included here, so trimming
// keeps them.
bool isWhitespace(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(UChar32 c) {
    switch (c) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return isWhitespace(c);
    }
}
} // namespace

std::string replacingRegex(std::string_view text, std::string_view pattern, std::string_view replacement) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = unicode(text);
    // The pattern is compiled with no flags. A bad pattern sets status, and the input comes back
    // unchanged.
    std::unique_ptr<icu::RegexMatcher> matcher(new icu::RegexMatcher(unicode(pattern), input, 0, status));
    if (U_FAILURE(status)) return std::string(text);

    const icu::UnicodeString with = unicode(replacement);
    icu::UnicodeString result;
    int32_t copiedUpTo = 0;
    // Text between matches is copied verbatim and the replacement is appended as is, so "$1" is
    // not expanded. Example: "a-b-c" with pattern "-" and replacement "+" copies "a", "+", "b",
    // "+", and then the tail "c".
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        result.append(input, copiedUpTo, start - copiedUpTo);
        result.append(with);
        copiedUpTo = end;
    }
    result.append(input, copiedUpTo, input.length() - copiedUpTo);
    std::string out;
    result.toUTF8String(out);
    return out;
}

std::string escaped(std::string_view text, char character) {
    std::string result;
    result.reserve(text.size());
    // Compares bytes, which is exact for an ASCII character because every byte of a multi-byte
    // UTF-8 sequence is 0x80 or above.
    for (char c : text) {
        if (c == character) result += '\\';
        result += c;
    }
    return result;
}

bool isBlank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // A malformed UTF-8 sequence makes U8_NEXT yield a negative value, which counts as not
        // blank. Empty text is blank.
        if (c < 0 || !isWhitespaceOrNewline(c)) return false;
    }
    return true;
}

std::string_view trimmingWhitespace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isWhitespace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // begin is the lower bound, so the backward scan never re-enters the trimmed prefix; as in
        // the forward loop, malformed bytes stop trimming. Example: a space, "a", a newline and a
        // space trim to "a" followed by the newline.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isWhitespace(c)) break;
        end = previous;
    }
    // The result is a view into the caller's buffer, so that text must outlive it.
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

} // namespace navorel::script_text
