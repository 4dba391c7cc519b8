#pragma once

#include <unicode/uversion.h>

#include <expected>
#include <memory>
#include <string_view>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace navorel {

// How a menu title is compared with the text the user gave.
enum class StringMatcher { exact, contains, beginsWith, endsWith, regex };

// Why a regular expression the user wrote gave no answer.
enum class TitleRegexError {
    // It does not compile.
    invalid,
    // A match ran out of its time.
    timedOut,
};

// A regular expression the user wrote (ICU syntax), compiled once for all the
// titles of a lookup. Some expressions take exponential time on some texts
// ("^(A+)+B" against a run of A's): every match has a limit, so no title can
// hold a lookup, and the worker it runs on, for longer than that.
class TitleRegex {
public:
    // In the engine's own unit, ten thousand steps of matching each: some
    // ten million steps, a fraction of a second. A title is a few words; an
    // expression that needs more for one backtracks without end.
    static constexpr int timeLimitSteps = 1000;

    // A case-insensitive expression is matched with the engine's own
    // case-insensitive mode, never rewritten: "\D" keeps meaning "not a digit".
    static std::expected<TitleRegex, TitleRegexError> compile(std::string_view pattern, bool isCaseInsensitive);

    // Whether the expression is found anywhere in the text.
    std::expected<bool, TitleRegexError> finds(std::string_view text) const;

private:
    explicit TitleRegex(std::shared_ptr<const icu::RegexPattern> compiled) : compiled_(std::move(compiled)) {}

    std::shared_ptr<const icu::RegexPattern> compiled_;
};

// Whether `text` is like `pattern`. Canonically equivalent texts compare
// equal; with `isCaseInsensitive` both are compared under the full lower-case
// mapping. `regex` finds the pattern anywhere in the text as `TitleRegex`
// does; a pattern that does not compile, or runs out of time, matches
// nothing here (a lookup that must tell these apart uses `TitleRegex`).
bool isLike(std::string_view text, std::string_view pattern, StringMatcher condition, bool isCaseInsensitive);

} // namespace navorel
