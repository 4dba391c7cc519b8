#pragma once

#include <string>
#include <string_view>

namespace navorel::script_text {

// Every match of an ICU pattern (default options) replaced by `replacement`
// taken literally; an invalid pattern leaves the text unchanged.
std::string replacingRegex(std::string_view text, std::string_view pattern, std::string_view replacement);

// A backslash put before every occurrence of `character`.
std::string escaped(std::string_view text, char character);

// True when nothing but white space and line breaks remains after trimming.
bool isBlank(std::string_view text);

// The text without white space (space separators and tab, not line breaks)
// at either end.
std::string_view trimmingWhitespace(std::string_view text);

} // namespace navorel::script_text
