#include "RunningAppleScript/AppleScriptLiteral.h"

#include "StringExtensions/StringExtensions.h"

namespace navorel {

std::string appleScriptLiteralContent(std::string_view text) {
    // Backslashes first, so that the backslashes put before quotes stay single.
    return escaped(escaped(text, EscapableCharacter::backslashes), EscapableCharacter::doublequotes);
}

} // namespace navorel
