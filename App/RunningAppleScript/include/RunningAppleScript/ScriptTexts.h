#pragma once

#include <string_view>

namespace navorel {

// The constant texts from which every browser run is composed. They are the
// protocol with the browsers: handler names, parameters, record keys and
// placeholders are relied on by the runner, the action lines and the pages.

// AppleScript head of every composed script: the main handler around the
// action's lines, the three-item reply handlers and the shared handlers.
extern const std::string_view mainScriptTemplate;

// JavaScript put in front of every payload that runs inside a tab. Its
// backslashes are doubled exactly once when it is written into the tab file.
extern const std::string_view pageHelperLibrary;

// AppleScript handler library appended for Safari.
extern const std::string_view safariScriptLibrary;

// AppleScript handler library appended for the Chromium family.
extern const std::string_view chromiumScriptLibrary;

}  // namespace navorel
