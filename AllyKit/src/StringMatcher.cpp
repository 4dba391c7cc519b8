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

} // namespace

std::expected<TitleRegex, TitleRegexError> TitleRegex::compile(std::string_view pattern, bool isCaseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicodeText(pattern), isCaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (U_FAILURE(status) || !compiled) return std::unexpected(TitleRegexError::invalid);
    return TitleRegex(std::move(compiled));
}

std::expected<bool, TitleRegexError> TitleRegex::finds(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = unicodeText(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return std::unexpected(TitleRegexError::invalid);
    matcher->setTimeLimit(timeLimitSteps, status);
    const bool found = matcher->find(status);
    if (status == U_REGEX_TIME_OUT) return std::unexpected(TitleRegexError::timedOut);
    // Any other failure while matching (the engine's stack running out, for
    // one) is as much a match that did not end as running out of time.
    if (U_FAILURE(status)) return std::unexpected(TitleRegexError::timedOut);
    return found;
}

bool isLike(std::string_view text, std::string_view pattern, StringMatcher condition, bool isCaseInsensitive) {
    if (condition == StringMatcher::regex) {
        const auto compiled = TitleRegex::compile(pattern, isCaseInsensitive);
        return compiled && compiled->finds(text).value_or(false);
    }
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
