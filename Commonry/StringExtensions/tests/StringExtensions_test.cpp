/*
 * Table-driven tests of the string helpers. Most tests loop over cases and stream the input into
 * each failure message, so a failing row names itself. They fix the behaviour of edge cases:
 * literal replacements, patterns that do not compile, empty and negative limits, clusters that
 * span several code points, zone offsets, and byte cuts in the middle of a character.
 */
#include "StringExtensions/StringExtensions.h"
#include "StringExtensions/UTF8Prefix.h"

#include <gtest/gtest.h>

using namespace navorel;

TEST(StringExtensions, ReplacingRewritesEveryMatchWithLiteralText) {
    struct Case {
        std::string text, regex, with, expected;
    };
    // "$1" and backslashes come out literally. "x*" matches the empty string before each letter
    // and at the end. "(" and "[a-" do not compile, so their text stays unchanged.
    const Case cases[] = {
        {"01ARZ3NDEKTSV4RRFFQ69G5FAV", "[^A-Z]", "", "ARZNDEKTSVRRFFQGFAV"},
        {"com.google.chrome:1A2B:tail", "^.+?:", "", "1A2B:tail"},
        {"My  App\tName\n\r\nX", "\\s+", "-", "My-App-Name-X"},
        {"a b c", " ", "$1", "a$1b$1c"},
        {"a b", " ", "\\", "a\\b"},
        {"a b", " ", "\\\\$0", "a\\\\$0b"},
        {"Open Tab…", "…$", "...", "Open Tab..."},
        // ^ anchors at the start of the whole text, not of each line.
        {"one\nline", "^line", "X", "one\nline"},
        {"abc", "x*", "-", "-a-b-c-"},
        {"keep (this)", "(", "x", "keep (this)"},
        {"keep [this]", "[a-", "x", "keep [this]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replacing(c.text, c.regex, c.with), c.expected) << c.text << " / " << c.regex;
    }
}

TEST(StringExtensions, EscapedPutsOneBackslashBeforeTheChosenCharacterOnly) {
    struct Case {
        std::string text;
        EscapableCharacter character;
        std::string expected;
    };
    // In C++ source, "\\\\" is two backslashes, which escape to four. The last case escapes only
    // the quote, so the backslash already in front of it stays single.
    const Case cases[] = {
        {"a`b\\c${d}", EscapableCharacter::backticks, "a\\`b\\c${d}"},
        {"\\\\", EscapableCharacter::backslashes, "\\\\\\\\"},
        {"end\\", EscapableCharacter::backticks, "end\\"},
        {"say \"hi\"", EscapableCharacter::doublequotes, "say \\\"hi\\\""},
        {"no quotes", EscapableCharacter::doublequotes, "no quotes"},
        {"\\\"", EscapableCharacter::doublequotes, "\\\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.text, c.character), c.expected) << c.text;
    }
}

TEST(StringExtensions, EscapableCharactersAreBuiltFromTheirPatterns) {
    EXPECT_EQ(rawValue(EscapableCharacter::doublequotes), "(\\\")");
    EXPECT_EQ(rawValue(EscapableCharacter::backslashes), "(\\\\)");
    EXPECT_EQ(rawValue(EscapableCharacter::backticks), "(`)");
    // Each raw value maps back to its enumerator through escapableCharacter.
    for (auto character : {EscapableCharacter::doublequotes, EscapableCharacter::backslashes, EscapableCharacter::backticks}) {
        EXPECT_EQ(escapableCharacter(rawValue(character)), character);
    }
    // A bare backtick is not a raw value; only its full pattern "(`)" is.
    EXPECT_EQ(escapableCharacter("`"), std::nullopt);
}

TEST(StringExtensions, IsValidURLAcceptsWebAndFileURLsAsWritten) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"https://example.com/path?q=1", true},
        {"http://localhost:8080", true},
        {"http://[::1]/", true},
        {"HTTPS://example.com", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/file", false},
        {"file:///home/user/page.html", true},
        {"http:///path", false},
        {"http:path", false},
        {"example.com", false},
        {"https://exa mple.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidURL(c.text), c.valid) << c.text;
    }
}

TEST(StringExtensions, BlankMeansOnlyWhiteSpaceAndLineBreaks) {
    // NBSP, the line and paragraph separators, NEL and the ideographic space are all Unicode
    // White_Space.
    for (std::string blank : {"", " ", " \t\n\v\f\r", "\u00A0\u2028\u2029\u0085\u3000"}) {
        EXPECT_TRUE(isBlank(blank)) << blank;
        EXPECT_FALSE(isPresent(blank)) << blank;
    }
    // The zero-width space is not White_Space, so a text holding only it is present.
    for (std::string present : {" a ", "\u200B", "-"}) {
        EXPECT_FALSE(isBlank(present)) << present;
        EXPECT_TRUE(isPresent(present)) << present;
    }
    EXPECT_EQ(trimmingWhitespacesAndNewlines("\u00A0 in side \n"), "in side");
}

TEST(StringExtensions, MatchesRegexSearchesTheWholeText) {
    EXPECT_TRUE(matchesRegex("Open Window", "W\\w+"));
    EXPECT_FALSE(matchesRegex("open window", "W\\w+")) << "case-sensitive";
    EXPECT_FALSE(matchesRegex("a\nb", "a.b")) << "the dot stops at line breaks";
    EXPECT_FALSE(matchesRegex("anything", "(")) << "a pattern that does not compile matches nothing";
}

TEST(StringExtensions, CharactersAreWhatAReaderCountsAsOne) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> expected;
    };
    // Each row pairs a text with the clusters a reader would count: a letter with its accent, CR
    // LF, two regional-indicator pairs, a joiner sequence, a skin-tone modifier, and conjoining
    // Hangul jamo next to a precomposed syllable.
    const std::vector<Case> cases{
        {"nothing", "", {}},
        {"ASCII", "ab c", {"a", "b", " ", "c"}},
        {"a combining accent stays with its letter", "e\u0301x", {"e\u0301", "x"}},
        {"CR LF is one line break", "a\r\nb\n", {"a", "\r\n", "b", "\n"}},
        {"a flag is two letters", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7",
         {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},
        {"an emoji sequence and a skin tone", "\U0001F469\u200D\U0001F4BB\U0001F44D\U0001F3FD",
         {"\U0001F469\u200D\U0001F4BB", "\U0001F44D\U0001F3FD"}},
        {"Hangul syllables from their letters", "\u1100\u1161\u11A8\uAC00", {"\u1100\u1161\u11A8", "\uAC00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(characters(c.text), c.expected);
    }
}

TEST(StringExtensions, ShortenToMaxCharsKeepsHeadAndTailAroundAnEllipsis) {
    struct Case {
        std::string text;
        std::int64_t maximum;
        std::string expected;
    };
    const std::string accent = "e\u0301";
    // Ten characters with maximum 10 give half 4, so "0123" + "…" + "6789". Maximum 5 gives half
    // 2, so "01…89". An empty text with maximum 0 is not below the limit and becomes "…"; with
    // maximum 1 it stays empty.
    const Case cases[] = {
        {"0123456789", 10, "0123…6789"},
        {"012345678", 10, "012345678"},
        {"0123456789", 5, "01…89"},
        {"0123456789", 2, "…"},
        {"0123456789", 1, "…"},
        {"0123456789", 0, "…"},
        {"", 0, "…"},
        {"", 1, ""},
        {accent + accent + accent + accent, 3, accent + "…" + accent},
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9", 3, "\U0001F1E9\U0001F1EA…\U0001F1EE\U0001F1F9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortenToMaxChars(c.text, c.maximum), c.expected) << c.text << " / " << c.maximum;
    }
}

TEST(StringExtensions, TrimmingOneEndLeavesTheOther) {
    EXPECT_EQ(trimmedStart(" \n abc \n "), "abc \n ");
    EXPECT_EQ(trimmedEnd(" \n abc \n "), " \n abc");
    // "\r\n" is one character that starts with White_Space, so it is trimmed whole.
    EXPECT_EQ(trimmedEnd("line\r\n"), "line");
    EXPECT_EQ(trimmedStart("\u2029\tx"), "x");
    EXPECT_EQ(trimmedStart(" \t "), "");
    EXPECT_EQ(trimmedEnd(""), "");
}

TEST(StringExtensions, ToBoolIsTrueOnlyForTrueInAnyCase) {
    for (std::string yes : {"true", "TRUE", "True", "tRuE"}) EXPECT_TRUE(toBool(yes)) << yes;
    // The look-alike "е" stays itself when lower-cased, so the comparison with "true" fails.
    for (std::string no : {"yes", "1", " true", "true ", "", "truе" /* Cyrillic e */}) EXPECT_FALSE(toBool(no)) << no;
}

TEST(StringExtensions, ToDateNeedsTheFractionAndAZone) {
    using namespace std::chrono;
    const auto expected = sys_days(2024y / March / 1) + hours(12) + minutes(30) + seconds(5) + milliseconds(250);
    EXPECT_EQ(toDate("2024-03-01T12:30:05.250Z"), expected);
    // 14:30:05.25 at +02:00, minus two hours, is 12:30:05.250 UTC.
    EXPECT_EQ(toDate("2024-03-01T14:30:05.25+02:00"), expected);
    // 09:00:05.2500 at -03:30, plus three and a half hours, gives the same instant. The extra zero
    // digit adds nothing.
    EXPECT_EQ(toDate("2024-03-01T09:00:05.2500-03:30"), expected);
    // In order: no fraction, an empty fraction, a space instead of T, 30 February, hour 24, no
    // zone, a zone without its colon, a trailing space, and the empty text, which is shorter than
    // 22 characters.
    for (std::string invalid : {"2024-03-01T12:30:05Z", "2024-03-01T12:30:05.Z", "2024-03-01 12:30:05.250Z",
                                "2024-02-30T12:30:05.250Z", "2024-03-01T24:00:00.000Z", "2024-03-01T12:30:05.250",
                                "2024-03-01T12:30:05.250+0200", "2024-03-01T12:30:05.250+02:00 ", ""}) {
        EXPECT_EQ(toDate(invalid), std::nullopt) << invalid;
    }
}

TEST(StringExtensions, Sha256IsLowerCaseHexOfTheUTF8Bytes) {
    // Known digests of the empty text and of "abc".
    EXPECT_EQ(sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(StringExtensions, CapitalizedFirstCharUsesTheFullMapping) {
    // "ß" has no single upper-case letter; the full mapping turns it into "SS".
    EXPECT_EQ(capitalizedFirstChar("ßtraße"), "SStraße");
    // The accent belongs to the first cluster and stays after the upper-cased letter.
    EXPECT_EQ(capitalizedFirstChar("e\u0301cole"), "E\u0301cole");
    EXPECT_EQ(capitalizedFirstChar("hello World"), "Hello World");
    EXPECT_EQ(capitalizedFirstChar(""), "");
}

TEST(StringExtensions, Utf8PrefixNeverSplitsACharacter) {
    // "a", "é", "€" and "😀" take 1, 2, 3 and 4 bytes, so the limits 2, 3 and 8 fall inside é, on a
    // boundary, and inside 😀.
    const std::string text = "aé€😀";
    EXPECT_EQ(utf8Prefix(text, 100), text);
    EXPECT_EQ(utf8Prefix(text, 2), "a");
    EXPECT_EQ(utf8Prefix(text, 3), "aé");
    EXPECT_EQ(utf8Prefix(text, 8), "aé€");
    EXPECT_EQ(utf8Prefix(text, 0), "");
}
