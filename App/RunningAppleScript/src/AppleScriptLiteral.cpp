#include "RunningAppleScript/AppleScriptLiteral.h"

#include "TextStandIns.h"

namespace navorel {

std::string appleScriptLiteralContent(std::string_view text) {
    // Backslashes first, so that the backslashes put before quotes stay single.
    return script_text::escaped(script_text::escaped(text, '\\'), '"');
}

} // namespace navorel
