/*
 * Bridges UTF-8 text and ICU. It converts between UTF-8 and ICU strings, finds user-perceived
 * character boundaries as byte offsets, and tests whether a character starts with white space. The
 * string helpers slice their UTF-8 input at these offsets directly, so they need no index
 * translation.
 */
#include "UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace navorel::unicode {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::vector<std::size_t> characterBoundaries(std::string_view text) {
    // The result always starts with 0 and ends with the text's size, so an empty text gives {0}.
    std::vector<std::size_t> boundaries{0};
    if (text.empty()) return boundaries;

    // Building a break iterator loads its rules; one per thread is enough.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();

    UErrorCode status = U_ZERO_ERROR;
    // The UTF-8 bytes are opened in place, without conversion, which is why the positions the
    // iterator reports are byte offsets.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator && U_SUCCESS(status)) {
        // Over UTF-8 text the iterator's positions are byte offsets.
        iterator->setText(utext, status);
        if (U_SUCCESS(status)) {
            for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next()) {
                boundaries.push_back(static_cast<std::size_t>(next));
            }
        }
    }
    utext_close(utext);
    // A final boundary short of the size means the iterator was missing or failed.
    if (boundaries.back() != text.size()) {
        // Without a working iterator, fall back to code points.
        boundaries.assign(1, 0);
        for (int32_t i = 0, length = static_cast<int32_t>(text.size()); i < length;) {
            UChar32 c;
            // U8_NEXT advances i even over a malformed sequence, so every byte ends up in some
            // unit and the last offset is the size.
            U8_NEXT(text.data(), i, length, c);
            (void)c;
            boundaries.push_back(static_cast<std::size_t>(i));
        }
    }
    return boundaries;
}

bool startsWithWhiteSpace(std::string_view text, std::size_t offset) {
    // An offset at or past the end has no character to test.
    if (offset >= text.size()) return false;
    int32_t i = static_cast<int32_t>(offset);
    UChar32 c;
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    // A malformed sequence gives a negative c and counts as not white space.
    return c >= 0 && u_isUWhiteSpace(c);
}

} // namespace navorel::unicode
