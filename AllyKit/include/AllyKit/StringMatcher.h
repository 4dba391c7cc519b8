#pragma once

#include <string_view>

namespace navorel {

// How a menu title is compared with the text the user gave.
enum class StringMatcher { exact, contains, beginsWith, endsWith, regex };

// Whether `text` is like `pattern`. Canonically equivalent texts compare
// equal; with `isCaseInsensitive` both are compared under the full lower-case
// mapping. `regex` finds the pattern (ICU syntax) anywhere in the text; a
// pattern that does not compile, or fails while matching, matches nothing.
// A case-insensitive expression is matched with the engine's own
// case-insensitive mode, never rewritten: "\D" keeps meaning "not a digit".
bool isLike(std::string_view text, std::string_view pattern, StringMatcher condition, bool isCaseInsensitive);

} // namespace navorel
