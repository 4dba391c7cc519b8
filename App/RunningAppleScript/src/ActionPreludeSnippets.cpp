/*
 * Builds AppleScript fragments that open an action's lines: a guard that fails with code 2 when
 * the browser has no windows, a window lookup by ID that fails with 7, and two preludes that bind
 * nativeTab to the front tab or to a tab found by ID (failing with 5). The preludes end with the
 * __JAVASCRIPT_EXECUTION_CODE__ placeholder for the composer to replace. Codes 2, 7 and 5 are the
 * positions of noOpenWindows, windowNotFound and tabNotFound in AppleScriptRuntimeError's table.
 */
#include "RunningAppleScript/ActionPreludeSnippets.h"

#include "BrowserHandling/EntityIdentifiers.h"
#include "RunningAppleScript/AppleScriptLiteral.h"

namespace navorel {

// Built once, on first call, and handed out by reference; both preludes start with it.
const std::string& windowCountGuardSnippet() {
    static const std::string snippet =
        "-- Check for available browser windows\n"
        "if (count of windows) is 0 then\n"
        "  return failure(2)\n"
        "end if";
    return snippet;
}

// The ID goes through appleScriptLiteralContent so that a quote or backslash in it cannot end the
// AppleScript string early; the lookup's answer is tested against both missing value and null.
std::string specificWindowSnippet(std::string_view windowID) {
    return "-- Check for specific browser window\n"
           "set nativeWindow to my findNativeWindowWithID(\"" + appleScriptLiteralContent(windowID) + "\")\n"
           "if nativeWindow is missing value or nativeWindow is null then\n"
           "  return failure(7)\n"
           "end if\n"
           "\n"
           "set REQUESTED_WINDOW to nativeWindow";
}

std::string frontTabJavascriptPayload() {
    return windowCountGuardSnippet() + "\n" + std::string(frontVariablesLine) + "\n" +
           "set nativeTab to FRONT_TAB\n"
           "__JAVASCRIPT_EXECUTION_CODE__";
}

std::string specificTabJavascriptPayload(std::string_view tabFullID) {
    // Only the browser-level part of the full tab ID is written into the script.
    const std::string tabID = entity_identifiers::browserLevelID(tabFullID);
    return windowCountGuardSnippet() + "\n" +
           "set tabID to \"" + appleScriptLiteralContent(tabID) + "\"\n"
           "set nativeObjects to my findNativeTabAndWindowForTabID(tabID)\n"
           "if nativeObjects is missing value or nativeObjects is null then\n"
           "  return failure(5)\n"
           "end if\n"
           "\n"
           "set {nativeTab, nativeWindow} to nativeObjects\n"
           "__JAVASCRIPT_EXECUTION_CODE__";
}

} // namespace navorel
