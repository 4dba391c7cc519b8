#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Operations on UTF-8 text. Counts and positions are in user-perceived
// characters (extended grapheme clusters); regular expressions use ICU syntax
// with default options (case-sensitive, the dot stops at line breaks, ^ and $
// anchor at the ends of the whole text).

// The characters that `escaped` can put a backslash in front of. Each raw
// value is the pattern that captures one occurrence.
enum class EscapableCharacter { doublequotes, backslashes, backticks };

std::string_view rawValue(EscapableCharacter character);
std::optional<EscapableCharacter> escapableCharacter(std::string_view rawValue);

// Every match of `regex` replaced by `with`, inserted literally ("$1" and
// backslashes mean nothing special). A pattern that does not compile leaves
// the text as it is.
std::string replacing(std::string_view text, std::string_view regex, std::string_view with);

// One backslash before every occurrence of `character`; everything else,
// backslashes already present included, stays.
std::string escaped(std::string_view text, EscapableCharacter character);

// http, https or file as written (no case folding), with a host unless file.
bool isValidURL(std::string_view text);

// Nothing but white space and line breaks.
bool isBlank(std::string_view text);
inline bool isPresent(std::string_view text) { return !isBlank(text); }

// Some match of `regex` anywhere in the text; false when it does not compile.
bool matchesRegex(std::string_view text, std::string_view regex);

// The text's characters in order, each as its own UTF-8 bytes: a letter and its
// combining marks, a flag's two letters or an emoji sequence stay one.
std::vector<std::string> characters(std::string_view text);

// At most `maximum` characters: the head, "…" and the tail. A text of exactly
// `maximum` characters is shortened too. A negative maximum counts as 0.
std::string shortenToMaxChars(std::string_view text, std::int64_t maximum);

std::string trimmedStart(std::string_view text);
std::string trimmedEnd(std::string_view text);

// True exactly for "true" in any letter case.
bool toBool(std::string_view text);

// An internet date-time with a fraction of a second and a zone designator,
// e.g. "2024-03-01T12:30:05.250Z" or "2024-03-01T14:30:05.25+02:00".
std::optional<std::chrono::system_clock::time_point> toDate(std::string_view text);

// 64 lower-case hexadecimal digits of the SHA-256 digest of the UTF-8 bytes.
std::string sha256(std::string_view text);

// The first character upper-cased by the full mapping ("ß" becomes "SS").
std::string capitalizedFirstChar(std::string_view text);

// Locale-independent full case mappings.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Without white space and line breaks (Unicode White_Space) at either end.
std::string trimmingWhitespacesAndNewlines(std::string_view text);

// The text without the leading and trailing characters (Unicode scalars)
// for which `isTrimmed` holds; a malformed byte stops the trimming.
std::string_view trimmingCharacters(std::string_view text, bool (*isTrimmed)(char32_t));

} // namespace navorel
