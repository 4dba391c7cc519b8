#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace navorel::testing {

// The lines of a script text as composition leaves them: trimmed, without
// comment lines and blank lines.
std::vector<std::string> codeLines(std::string_view text);

// The handler head lines ("on name(parameters)"), in text order.
std::vector<std::string> handlerHeads(std::string_view text);

// The code lines between a handler's head and its closing "end name" (or the
// bare "end" when closing is empty); empty when there is no such handler.
std::vector<std::string> handlerBody(std::string_view text, std::string_view name,
                                     std::string_view closing);
std::vector<std::string> handlerBody(std::string_view text, std::string_view name);

// Every placeholder of the form __UPPER_CASE__ that the text holds.
std::set<std::string> placeholdersIn(std::string_view text);

// The value of the AppleScript string literal that follows prefix in line:
// what the script reads once "\\" and "\"" are undone.
std::string appleScriptStringAfter(std::string_view line, std::string_view prefix);

// Every backslash doubled, as the tab file receives the page library.
std::string withDoubledBackslashes(std::string_view text);

}  // namespace navorel::testing
