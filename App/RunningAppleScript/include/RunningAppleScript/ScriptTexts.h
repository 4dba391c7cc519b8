#pragma once

#include <string>
#include <string_view>

namespace navorel {

// The constant texts from which every browser run is composed. They are the
// protocol with the browsers: handler names, parameters, record keys and
// placeholders are relied on by the runner, the action lines and the pages.

// AppleScript head of every composed script: the main handler around the
// action's lines, the three-item reply handlers and the shared handlers.
extern const std::string_view mainScriptTemplate;

// What the template's __PAGE_TEXT_UNITS__ stands for: how many UTF-16 units
// of a page's text (its HTML, its text, the selection) the page sends. One
// more than the bytes an answer keeps of it: a unit is at least a byte in
// UTF-8, so a text the page cut is always seen, and marked, as cut.
std::string pageTextUnits();

// JavaScript put in front of every payload that runs inside a tab. Its
// backslashes are doubled exactly once when it is written into the tab file.
extern const std::string_view pageHelperLibrary;

// AppleScript handler library appended for Safari.
extern const std::string_view safariScriptLibrary;

// AppleScript handler library appended for the Chromium family.
extern const std::string_view chromiumScriptLibrary;

}  // namespace navorel
