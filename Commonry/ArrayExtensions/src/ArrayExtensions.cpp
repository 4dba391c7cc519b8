/*
 * Joins a list of texts with line feeds, and splits joined texts into pieces that each end after a
 * line feed, using an ICU regular expression.
 */
#include "ArrayExtensions/ArrayExtensions.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace navorel {

std::string joinedByNewlines(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += '\n';
        out += texts[i];
    }
    return out;
}

std::vector<std::string> rebuiltByNewlines(const std::vector<std::string>& texts) {
    std::string joined;
    for (const auto& text : texts) joined += text;

    UErrorCode status = U_ZERO_ERROR;
    // DOTALL lets the lazy .+? take a leading line feed, so ["a\n", "\nb"] joins to "a\n\nb" and
    // splits into "a\n" and "\nb"; empty input gives no pieces.
    icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8("(.+?(\n|$))"), UREGEX_DOTALL, status);
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(joined);
    matcher.reset(input);

    std::vector<std::string> pieces;
    while (matcher.find(status) && U_SUCCESS(status)) {
        std::string piece;
        matcher.group(1, status).toUTF8String(piece);
        if (U_FAILURE(status)) break;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace navorel
