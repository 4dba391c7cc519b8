#pragma once

#include <string>
#include <string_view>

namespace navorel {

// The text to put between the double quotes of an AppleScript string literal
// so that it reads back unchanged: backslashes and double quotes get a
// backslash, so that no value can end the literal and add script of its own.
std::string appleScriptLiteralContent(std::string_view text);

} // namespace navorel
