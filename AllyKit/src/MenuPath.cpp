#include "AllyKit/MenuPath.h"

#include "StringExtensions/StringExtensions.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace navorel {

namespace {
constexpr std::string_view ellipsis = "\u2026";
constexpr std::string_view separatorPattern = "\\s*(>|\\x{1003CA})+\\s*";
} // namespace

std::vector<std::string> splitMenuPath(std::string_view path) {
    const std::string trimmed = trimmingWhitespacesAndNewlines(path);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(trimmed);
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    static const std::unique_ptr<icu::RegexPattern> separator(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(icu::StringPiece(separatorPattern.data(), separatorPattern.size())),
                                   0, where, status));
    std::vector<std::string> parts;
    auto keep = [&parts](const icu::UnicodeString& part) {
        if (part.isEmpty()) return;
        std::string utf8;
        part.toUTF8String(utf8);
        parts.push_back(std::move(utf8));
    };
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(separator ? separator->matcher(text, status) : nullptr);
    if (!matcher || U_FAILURE(status)) {
        keep(text);
        return parts;
    }
    int32_t start = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        keep(icu::UnicodeString(text, start, matcher->start(status) - start));
        start = matcher->end(status);
    }
    keep(icu::UnicodeString(text, start));
    return parts;
}

std::vector<std::string> titleVariants(std::string_view title, bool lowercase) {
    std::vector<std::string> variants{std::string(title)};
    if (title.ends_with("...")) variants.push_back(replacing(title, "...$", ellipsis));
    else if (title.ends_with(ellipsis)) variants.push_back(replacing(title, "\u2026$", "..."));
    for (auto& variant : variants) {
        variant = trimmingWhitespacesAndNewlines(variant);
        if (lowercase) variant = lowercased(variant);
    }
    return variants;
}

} // namespace navorel
