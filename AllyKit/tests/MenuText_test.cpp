/*
 * Tests the text handling behind menu lookups. It covers splitting a path into trimmed segments,
 * the title spellings tried for a segment, `isLike`'s five match conditions with and without case,
 * and compiled title expressions. Every title match must end within a time limit, and a bad or
 * runaway expression must come back as an error, not as "no match".
 */
#include "AllyKit/MenuPath.h"
#include "AllyKit/StringMatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <expected>

using namespace navorel;

namespace {

using Parts = std::vector<std::string>;

TEST(MenuPath, Splitting) {
    // Each segment is trimmed. Empty segments, from doubled, leading or trailing separators, are
    // dropped, while blanks inside a title ("Show  Tab Bar") are kept. The escaped code point in
    // the fourth case also divides segments, just as ">" does. A path with nothing but separators
    // and blanks gives no segments.
    const std::vector<std::pair<std::string, Parts>> cases{
        {"Format > Font > Bold", {"Format", "Font", "Bold"}},
        {"Format>Font>Bold", {"Format", "Font", "Bold"}},
        {"  Format >> Font > > Bold \n", {"Format", "Font", "Bold"}},
        {"Format\U001003CAFont\U001003CA>Bold", {"Format", "Font", "Bold"}},
        {"> File > Open >", {"File", "Open"}},
        {"View > Show  Tab Bar", {"View", "Show  Tab Bar"}},
        {"Edit", {"Edit"}},
        {" > >> ", {}},
        {"", {}},
    };
    for (const auto& [path, parts] : cases) EXPECT_EQ(splitMenuPath(path), parts) << path;
}

TEST(MenuPath, TitleVariants) {
    const std::vector<std::tuple<std::string, bool, Parts>> cases{
        {"Open...", false, {"Open...", "Open\u2026"}},
        {" Open\u2026", false, {"Open\u2026", "Open..."}},
        {"OPEN...", true, {"open...", "open\u2026"}},
        // The ending is looked at before trimming.
        {"Open... ", false, {"Open..."}},
        {"  Paste  ", false, {"Paste"}},
        {"\u00C4RGER", true, {"\u00E4rger"}},
    };
    for (const auto& [title, lowercase, variants] : cases) EXPECT_EQ(titleVariants(title, lowercase), variants) << title;
}

// One `isLike` call with its arguments and the answer it must give.
struct LikeCase {
    std::string text;
    std::string pattern;
    StringMatcher condition;
    bool isCaseInsensitive;
    bool expected;
};

TEST(StringMatcher, IsLike) {
    using enum StringMatcher;
    const std::vector<LikeCase> cases{
        {"Save", "Save", exact, false, true},
        {"Save", "save", exact, false, false},
        {"SAVE", "save", exact, true, true},
        // Canonically equivalent spellings of "é".
        {"Caf\u00E9", "Cafe\u0301", exact, false, true},
        {"CAFE\u0301", "caf\u00E9", exact, true, true},
        {"Save As\u2026", "As", contains, false, true},
        {"Save As\u2026", "as", contains, false, false},
        {"Save As\u2026", "Save", beginsWith, false, true},
        {"Save As\u2026", "As\u2026", endsWith, false, true},
        {"Save As\u2026", "Save", endsWith, false, false},
        {"Bold", "^B.ld$", regex, false, true},
        {"(", "(", regex, false, false},
        {"BOLD", "bold", regex, true, true},
        {"BOLD", "bold", regex, false, false},
        // A case-insensitive expression is not rewritten: "\D" is no digit.
        {"Page 2", "\\D$", regex, true, false},
        {"Page X", "\\D$", regex, true, true},
        {"PAGE X", "page \\D", regex, true, true},
    };
    for (const auto& c : cases) {
        // The condition is cast to int so the failure message can print it.
        EXPECT_EQ(isLike(c.text, c.pattern, c.condition, c.isCaseInsensitive), c.expected)
            << c.text << " / " << c.pattern << " / " << static_cast<int>(c.condition);
    }
}

// Whatever the expression and the title, a match ends within its limit: an
// expression that backtracks exponentially gives up instead of matching for
// days, and says so rather than "no match".
TEST(TitleRegex, EveryMatchEndsAndFailuresAreErrors) {
    // The expected answer is either a match result or the error the match must report.
    struct Case {
        std::string pattern;
        std::string text;
        std::expected<bool, TitleRegexError> expected;
    };
    // "a{2,1}" has a reversed quantifier range, so it fails to compile. "^(A+)+B" against a run of
    // A's with no B backtracks exponentially: at 30 and at 200 characters it must report timedOut,
    // not false. The same 200 A's followed by B match quickly.
    const std::vector<Case> cases{
        {"^B.ld$", "Bold", true},
        {"^B.ld$", "Bald Eagle", false},
        {"(", "(", std::unexpected(TitleRegexError::invalid)},
        {"a{2,1}", "aa", std::unexpected(TitleRegexError::invalid)},
        {"^(A+)+B", std::string(30, 'A'), std::unexpected(TitleRegexError::timedOut)},
        {"^(A+)+B", std::string(200, 'A'), std::unexpected(TitleRegexError::timedOut)},
        {"^(A+)+B", std::string(200, 'A') + "B", true},
    };
    for (const auto& c : cases) {
        // The clock covers compiling and matching together, so a slow compile counts against the
        // limit too.
        const auto started = std::chrono::steady_clock::now();
        const auto compiled = TitleRegex::compile(c.pattern, false);
        // The answer starts out as invalid, so a failed compile reads as invalid whatever error
        // the compile itself held.
        std::expected<bool, TitleRegexError> answer = std::unexpected(TitleRegexError::invalid);
        if (compiled) answer = compiled->finds(c.text);
        EXPECT_EQ(answer, c.expected) << c.pattern << " / " << c.text.size() << " characters";
        // A fraction of a second of matching, with room for a busy machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << c.pattern;
    }
}

} // namespace
