#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace navorel::selection_text {

// HTML's white space (space, tab, line feed, form feed, carriage return and
// the no-break space) collapsed to one space per run; not trimmed.
std::string collapsedHTMLWhiteSpace(std::string_view text);

// Removes leading white space but keeps a leading tab and what follows it.
std::string withoutLeadingNonTabWhiteSpace(std::string_view text);

// User-perceived characters, so that an emoji or a letter with its combining
// marks counts as one.
std::size_t characterCount(std::string_view text);

// Every run of `minimumRun` or more line feeds replaced by `replacement`.
std::string replacingLineFeedRuns(std::string_view text, std::size_t minimumRun, std::string_view replacement);

// Whether the text is valid UTF-8.
bool isValidUTF8(std::string_view text);

} // namespace navorel::selection_text
