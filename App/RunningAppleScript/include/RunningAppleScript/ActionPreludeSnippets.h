#pragma once

#include <string>
#include <string_view>

namespace navorel {

// Ready-made AppleScript lines that actions put in front of their own. They
// run inside the main handler's tell block addressed to the browser and set
// locals that later lines read.

// Answers failure code 2 when the browser has no window.
const std::string& windowCountGuardSnippet();

// Sets FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB and FRONT_TAB_ID.
inline constexpr std::string_view frontVariablesLine =
    "set {FRONT_WINDOW, FRONT_WINDOW_ID, FRONT_TAB, FRONT_TAB_ID} to my getFrontVars()";

// Sets REQUESTED_WINDOW to the window with the browser's own identifier
// `windowID`, or answers failure code 7.
std::string specificWindowSnippet(std::string_view windowID);

// The prelude of a JavaScript run in the front tab.
std::string frontTabJavascriptPayload();

// The prelude of a JavaScript run in the tab whose entity identifier is
// `tabFullID` (the target's identifier, a colon, the browser's own tab
// identifier); answers failure code 5 when the browser has no such tab.
std::string specificTabJavascriptPayload(std::string_view tabFullID);

} // namespace navorel
