/*
 * Text helpers for selections that work on UTF-8 bytes: collapsing and trimming white space,
 * replacing runs of line feeds, checking UTF-8, and counting user-perceived characters with ICU's
 * character break iterator. codePointAt wraps ICU's U8_NEXT and moves the offset past what it
 * read.
 */
#include "SelectionTextHelpers.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace navorel::selection_text {

namespace {

// Decodes the code point starting at `offset`; malformed bytes decode as a
// negative value and advance by one byte.
UChar32 codePointAt(std::string_view text, std::size_t& offset) {
    UChar32 c = 0;
    auto length = static_cast<int32_t>(text.size());
    auto i = static_cast<int32_t>(offset);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    offset = static_cast<std::size_t>(i);
    return c;
}

// Malformed bytes come as negative values and count as no white space, so trimming stops at them.
bool isWhiteSpace(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

} // namespace

std::string collapsedHTMLWhiteSpace(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool inRun = false;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t width = 0;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
            width = 1;
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            width = 2;
        }
        if (width > 0) {
            // Only a run's first white-space character writes a space, so leading and trailing
            // runs become one space each and are not removed.
            if (!inRun) result.push_back(' ');
            inRun = true;
            i += width;
        } else {
            result.push_back(text[i]);
            inRun = false;
            ++i;
        }
    }
    return result;
}

std::string withoutLeadingNonTabWhiteSpace(std::string_view text) {
    std::size_t offset = 0;
    // A tab stops the trimming even though it is white space, so it and everything after it are
    // kept.
    while (offset < text.size() && text[offset] != '\t') {
        std::size_t next = offset;
        // next moves past the whole code point, so a multi-byte white space such as U+3000 is
        // skipped in one step.
        if (!isWhiteSpace(codePointAt(text, next))) break;
        offset = next;
    }
    return std::string(text.substr(offset));
}

std::size_t characterCount(std::string_view text) {
    // Every ASCII character is one but a carriage return before a line feed.
    bool plain = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain && text.find("\r\n") == std::string_view::npos) return text.size();
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If ICU cannot build the iterator, code points are counted instead, and combining marks then
    // count on their own.
    if (U_FAILURE(status) || !characters) return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    characters->first();
    while (characters->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

std::string replacingLineFeedRuns(std::string_view text, std::size_t minimumRun, std::string_view replacement) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\n') {
            result.push_back(text[i++]);
            continue;
        }
        auto end = text.find_first_not_of('\n', i);
        if (end == std::string_view::npos) end = text.size();
        // Example: with minimumRun 3, "a\n\nb\n\n\nc" keeps its two line feeds and replaces its
        // three.
        if (end - i >= minimumRun) {
            result += replacement;
        } else {
            result.append(end - i, '\n');
        }
        i = end;
    }
    return result;
}

bool isValidUTF8(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        // codePointAt moves at least one byte each time, so the loop ends. The first malformed
        // sequence gives false, and empty text is valid.
        if (codePointAt(text, offset) < 0) return false;
    }
    return true;
}

} // namespace navorel::selection_text
