/*
 * Names the four text-filter choices and implements passesStringFilter, which compares a browser
 * text with the filter text the user gave. Both texts are composed to NFC so that differently
 * encoded accents compare equal. The two contains choices then search with ICU character-boundary
 * checks, and the case-insensitive one lowercases both texts first. An ICU failure falls back to
 * the uncomposed text or to a plain code-unit search instead of raising an error.
 */
#include "TabActions/StringFilterOption.h"

#include "Intents/OptionTexts.h"
#include "StringExtensions/StringExtensions.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace navorel {


LocalizedText AppEnumDefinition<StringFilterOption>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "String contents filter", "Name of the ways a text can be filtered");
}

const std::vector<AppEnumCase<StringFilterOption>>& AppEnumDefinition<StringFilterOption>::allCases() {
    // One description shared by the three comparing cases.
    static const std::string comment = "How a text of the browser is compared with the given filter text";
    static const std::vector<AppEnumCase<StringFilterOption>> cases{
        optionCase(typeName, StringFilterOption::ignore, "ignore", "no", "The text is not filtered"),
        optionCase(typeName, StringFilterOption::contains, "contains", "it should contain \u2026", comment),
        optionCase(typeName, StringFilterOption::containsCaseSensitive, "containsCaseSensitive",
                   "it should contain \u2026 (case-sensitive)", comment),
        optionCase(typeName, StringFilterOption::equals, "equals", "it should be exactly \u2026", comment),
    };
    return cases;
}

namespace {

// Composed normal form, so that canonically equivalent texts have the same
// code units.
icu::UnicodeString canonical(std::string_view text) {
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // If the normalizer is unavailable or fails, the text is compared as decoded.
    if (U_FAILURE(status)) return source;
    icu::UnicodeString composed = normalizer->normalize(source, status);
    return U_SUCCESS(status) ? composed : source;
}

// A match must start and end between user-perceived characters: "e" is not
// found in "é" even where that is written as "e" and a combining accent that
// composition cannot join.
bool containsCharacters(const icu::UnicodeString& field, const icu::UnicodeString& part) {
    // Empty filter text never matches, so contains with "" keeps nothing.
    if (part.isEmpty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return field.indexOf(part) >= 0;
    characters->setText(field);
    for (int32_t at = field.indexOf(part); at >= 0; at = field.indexOf(part, at + 1)) {
        if (characters->isBoundary(at) && characters->isBoundary(at + part.length())) return true;
    }
    return false;
}

} // namespace

// ignore passes everything. equals compares the composed texts exactly, case included, so an empty
// field equals an empty filter text.
bool passesStringFilter(StringFilterOption filter, std::string_view field, std::string_view filterText) {
    switch (filter) {
    case StringFilterOption::ignore:
        return true;
    case StringFilterOption::contains:
        return containsCharacters(canonical(lowercased(field)), canonical(lowercased(filterText)));
    case StringFilterOption::containsCaseSensitive:
        return containsCharacters(canonical(field), canonical(filterText));
    case StringFilterOption::equals:
        return canonical(field) == canonical(filterText);
    }
    // Reached only for a value outside the four cases.
    return false;
}

} // namespace navorel
