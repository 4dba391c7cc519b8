#include "AllyKit/StringMatcher.h"

#include "StringExtensions/StringExtensions.h"
#include "UnicodeText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace navorel {

namespace {

icu::UnicodeString unicodeText(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool findsRegex(std::string_view text, std::string_view pattern, bool isCaseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicodeText(pattern), isCaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (U_FAILURE(status) || !compiled) return false;
    const icu::UnicodeString subject = unicodeText(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

} // namespace

bool isLike(std::string_view text, std::string_view pattern, StringMatcher condition, bool isCaseInsensitive) {
    if (condition == StringMatcher::regex) return findsRegex(text, pattern, isCaseInsensitive);
    const std::string subject = allykit::canonical(isCaseInsensitive ? lowercased(text) : std::string(text));
    const std::string part = allykit::canonical(isCaseInsensitive ? lowercased(pattern) : std::string(pattern));
    switch (condition) {
    case StringMatcher::exact:
        return subject == part;
    case StringMatcher::contains:
        return subject.find(part) != std::string::npos;
    case StringMatcher::beginsWith:
        return subject.starts_with(part);
    case StringMatcher::endsWith:
        return subject.ends_with(part);
    case StringMatcher::regex:
        break;
    }
    return false;
}

} // namespace navorel
