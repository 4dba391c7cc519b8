/*
 * Implements the text helpers over ICU, uriparser and OpenSSL. UTF-8 input is converted to ICU
 * strings for regex and case mapping, then back. Character-level operations slice the UTF-8 bytes
 * at offsets from unicode::characterBoundaries, so a cut never lands inside a cluster. Regexes go
 * through a shared cache of compiled patterns, while each call builds its own matcher. On failure
 * a helper hands back the input unchanged, false, nullopt or an empty string instead of reporting
 * an error.
 */
#include "StringExtensions/StringExtensions.h"

#include "UnicodeText.h"

#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <uriparser/Uri.h>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace navorel {

namespace {

// Compiled patterns, kept: the same few patterns run for every entity of
// a listing. A compiled pattern serves any number of threads' matchers.
// Patterns the callers make up are bounded by starting over.
std::shared_ptr<const icu::RegexPattern> compileRegex(std::string_view regex) {
    // The statics are shared by all threads. The lock covers only the lookup and the insert, not
    // the compile, so two threads can compile the same pattern at once. In that case emplace keeps
    // the entry already stored, and each caller still returns a working pattern.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const icu::RegexPattern>> compiled;
    constexpr std::size_t kept = 64;
    {
        std::lock_guard lock(mutex);
        if (auto found = compiled.find(std::string(regex)); found != compiled.end()) return found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::shared_ptr<const icu::RegexPattern> pattern(icu::RegexPattern::compile(unicode::toUnicode(regex), 0, parseError, status));
    // A pattern that fails to compile is not cached, so it is compiled again on every call.
    if (U_FAILURE(status)) return nullptr;
    std::lock_guard lock(mutex);
    // The cache is bounded by wiping it whole rather than evicting one entry: the 65th distinct
    // pattern starts over with an empty map.
    if (compiled.size() >= kept) compiled.clear();
    compiled.emplace(std::string(regex), pattern);
    return pattern;
}

std::string_view uriPart(const UriTextRangeA& range) {
    // A component the parser left absent reads as an empty view.
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string_view(range.first, static_cast<std::size_t>(range.afterLast - range.first));
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Callers check the text with isDigits first, and they pass at most four digits, so the int cannot
// overflow.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

} // namespace

// Each raw value is a regex with a single capture group, which escaped compiles and refers to as
// $1.
std::string_view rawValue(EscapableCharacter character) {
    switch (character) {
    case EscapableCharacter::doublequotes: return "(\\\")";
    case EscapableCharacter::backslashes: return "(\\\\)";
    case EscapableCharacter::backticks: return "(`)";
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::optional<EscapableCharacter> escapableCharacter(std::string_view raw) {
    for (auto character : {EscapableCharacter::doublequotes, EscapableCharacter::backslashes, EscapableCharacter::backticks}) {
        // This is a reverse lookup by exact string, so only a full pattern such as "(`)" maps
        // back.
        if (rawValue(character) == raw) return character;
    }
    return std::nullopt;
}

std::string replacing(std::string_view text, std::string_view regex, std::string_view with) {
    auto pattern = compileRegex(regex);
    if (!pattern) return std::string(text);

    const icu::UnicodeString input = unicode::toUnicode(text);
    const icu::UnicodeString replacement = unicode::toUnicode(with);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);

    // Built by hand rather than with appendReplacement, whose template syntax
    // would give "$1" and backslashes in the replacement a meaning.
    icu::UnicodeString result;
    // `copied` is the UTF-16 index up to which input has been copied. Each match appends the gap
    // before it, then the replacement.
    int32_t copied = 0;
    // ICU steps past an empty match, so "x*" on "abc" matches at 0, 1, 2 and 3 and gives
    // "-a-b-c-".
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        result.append(input, copied, start - copied);
        result.append(replacement);
        copied = end;
    }
    // An error partway through discards the partial result.
    if (U_FAILURE(status)) return std::string(text);
    // The text after the last match, or the whole input when nothing matched.
    result.append(input, copied, input.length() - copied);
    return unicode::toUTF8(result);
}

std::string escaped(std::string_view text, EscapableCharacter character) {
    auto pattern = compileRegex(rawValue(character));
    if (!pattern) return std::string(text);
    const icu::UnicodeString input = unicode::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);
    // In the template, the doubled backslash is one literal backslash and $1
    // the captured character.
    const icu::UnicodeString result = matcher->replaceAll(UNICODE_STRING_SIMPLE("\\\\$1"), status);
    if (U_FAILURE(status)) return std::string(text);
    return unicode::toUTF8(result);
}

bool isValidURL(std::string_view text) {
    // uriparser reads a null-terminated string, so the view is copied first.
    const std::string terminated(text);
    UriUriA uri{};
    const char* errorPosition = nullptr;
    if (uriParseSingleUriA(&uri, terminated.c_str(), &errorPosition) != URI_SUCCESS) return false;
    const std::string scheme(uriPart(uri.scheme));
    const bool hasHost = !uriPart(uri.hostText).empty();
    // The scheme is copied into a std::string and the host is tested before the parsed members are
    // freed.
    uriFreeUriMembersA(&uri);

    if (scheme != "http" && scheme != "https" && scheme != "file") return false;
    return hasHost || scheme == "file";
}

bool isBlank(std::string_view text) { return trimmingWhitespacesAndNewlines(text).empty(); }

bool matchesRegex(std::string_view text, std::string_view regex) {
    auto pattern = compileRegex(regex);
    if (!pattern) return false;
    const icu::UnicodeString input = unicode::toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status)) return false;
    // find looks for a match anywhere in the text, not a match of the whole text.
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

std::vector<std::string> characters(std::string_view text) {
    const auto boundaries = unicode::characterBoundaries(text);
    std::vector<std::string> result;
    // boundaries always holds at least the 0 offset, so size() - 1 cannot wrap.
    result.reserve(boundaries.size() - 1);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        result.emplace_back(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    }
    return result;
}

std::string shortenToMaxChars(std::string_view text, std::int64_t maximum) {
    const auto boundaries = unicode::characterBoundaries(text);
    const auto count = static_cast<std::int64_t>(boundaries.size()) - 1;
    // Only a count strictly below the maximum is kept whole. A count equal to the maximum is
    // shortened.
    if (count < maximum) return std::string(text);
    // Each side keeps half = (maximum - 1) / 2 characters, and the ellipsis takes one slot. Ten
    // characters with maximum 10 give half 4: "0123" + "…" + "6789". Maximum 2, 1, 0 or a negative
    // value gives half 0, which leaves only "…".
    const std::int64_t half = maximum > 0 ? (maximum - 1) / 2 : 0;
    std::string result(text.substr(0, boundaries[static_cast<std::size_t>(half)]));
    result += "\u2026";
    // Because count ≥ maximum ≥ 2·half + 1, the tail starts at or after the head's end, and the
    // two never overlap.
    result += text.substr(boundaries[static_cast<std::size_t>(count - half)]);
    return result;
}

std::string trimmedStart(std::string_view text) {
    const auto boundaries = unicode::characterBoundaries(text);
    std::size_t start = 0;
    // start moves past each cluster whose first code point is White_Space and stops at the first
    // cluster that is not.
    for (std::size_t i = 0; i + 1 < boundaries.size() && unicode::startsWithWhiteSpace(text, boundaries[i]); ++i) {
        start = boundaries[i + 1];
    }
    return std::string(text.substr(start));
}

std::string trimmedEnd(std::string_view text) {
    const auto boundaries = unicode::characterBoundaries(text);
    std::size_t end = text.size();
    // The loop walks backward from the last cluster. "\r\n" is one cluster, so it is dropped in a
    // single step.
    for (std::size_t i = boundaries.size() - 1; i > 0 && unicode::startsWithWhiteSpace(text, boundaries[i - 1]); --i) {
        end = boundaries[i - 1];
    }
    return std::string(text.substr(0, end));
}

// The text is lower-cased before comparing, so any letter case matches. Look-alike letters from
// other scripts do not.
bool toBool(std::string_view text) { return lowercased(text) == "true"; }

std::optional<std::chrono::system_clock::time_point> toDate(std::string_view text) {
    using namespace std::chrono;
    // yyyy-MM-ddTHH:mm:ss.f…(Z|±HH:mm)
    if (text.size() < 22) return std::nullopt;
    const auto at = [&](std::size_t i, char c) { return text[i] == c; };
    // The guard above makes indices up to 19 safe. Every separator has a fixed position.
    if (!at(4, '-') || !at(7, '-') || !at(10, 'T') || !at(13, ':') || !at(16, ':') || !at(19, '.')) return std::nullopt;
    const std::string_view yearText = text.substr(0, 4), monthText = text.substr(5, 2), dayText = text.substr(8, 2);
    const std::string_view hourText = text.substr(11, 2), minuteText = text.substr(14, 2), secondText = text.substr(17, 2);
    // isDigits rejects signs, spaces and empty parts that number would otherwise read.
    for (auto part : {yearText, monthText, dayText, hourText, minuteText, secondText}) {
        if (!isDigits(part)) return std::nullopt;
    }

    std::size_t position = 20;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') ++position;
    const std::string_view fraction = text.substr(20, position - 20);
    if (fraction.empty()) return std::nullopt;

    // Whatever follows the fraction must be exactly "Z" or "±HH:mm". Trailing spaces or "+0200"
    // fail the size check.
    const std::string_view zone = text.substr(position);
    minutes offset{0};
    if (zone != "Z") {
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
        const std::string_view zoneHours = zone.substr(1, 2), zoneMinutes = zone.substr(4, 2);
        if (!isDigits(zoneHours) || !isDigits(zoneMinutes)) return std::nullopt;
        if (number(zoneHours) > 23 || number(zoneMinutes) > 59) return std::nullopt;
        offset = hours(number(zoneHours)) + minutes(number(zoneMinutes));
        if (zone[0] == '-') offset = -offset;
    }

    const year_month_day date{year(number(yearText)), month(static_cast<unsigned>(number(monthText))),
                              day(static_cast<unsigned>(number(dayText)))};
    // date.ok() rejects impossible days such as 2024-02-30.
    if (!date.ok()) return std::nullopt;
    const int hour = number(hourText), minute = number(minuteText), second = number(secondText);
    // Hour 24 and second 60 are rejected.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    nanoseconds fractionalPart{0};
    std::int64_t scale = 100'000'000;
    // Each digit weighs a tenth of the one before it: ".25" gives 2·10⁸ + 5·10⁷ = 250,000,000 ns.
    // Digits after the ninth are ignored once the scale reaches 0.
    for (std::size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) {
        fractionalPart += nanoseconds((fraction[i] - '0') * scale);
    }
    const auto local = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + fractionalPart;
    // The zone offset is subtracted to reach UTC. 14:30 at +02:00 becomes 12:30, and 09:00 at
    // -03:30 becomes 12:30. The cast truncates to the clock's resolution.
    return time_point_cast<system_clock::duration>(local - offset);
}

std::string sha256(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // If the digest cannot be computed, the result is an empty string.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) return {};
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // Each byte becomes two lower-case hex digits, and pair holds the two plus the terminator.
        // 32 bytes give 64 digits.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string capitalizedFirstChar(std::string_view text) {
    // Required because an empty text's boundaries are just {0}, so boundaries[1] would not exist.
    if (text.empty()) return {};
    const auto boundaries = unicode::characterBoundaries(text);
    return uppercased(text.substr(0, boundaries[1])) + std::string(text.substr(boundaries[1]));
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString value = unicode::toUnicode(text);
    // The root locale keeps language-specific rules out of the mapping.
    value.toLower(icu::Locale::getRoot());
    return unicode::toUTF8(value);
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString value = unicode::toUnicode(text);
    value.toUpper(icu::Locale::getRoot());
    return unicode::toUTF8(value);
}

std::string_view trimmingCharacters(std::string_view text, bool (*isTrimmed)(char32_t)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        // U8_NEXT advances next past one sequence. A malformed one yields a negative c, which ends
        // the trimming.
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmed(static_cast<char32_t>(c))) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // start is the lower bound for U8_PREV, so the backward scan never re-enters the trimmed
        // prefix. An all-trimmed text ends with start == end and an empty view.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isTrimmed(static_cast<char32_t>(c))) break;
        end = previous;
    }
    // The result is a view into the caller's text, valid only as long as that text is.
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string trimmingWhitespacesAndNewlines(std::string_view text) {
    // The captureless lambda converts to the function pointer that trimmingCharacters takes.
    return std::string(trimmingCharacters(text, [](char32_t c) { return static_cast<bool>(u_isUWhiteSpace(static_cast<UChar32>(c))); }));
}

} // namespace navorel
