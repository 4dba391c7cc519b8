#pragma once

namespace navorel {

// Has Qt's own messages (about the display, fonts, accessibility …) written
// as every other log line is, with their time and Qt's category as the
// component, instead of bare on standard error. Installed once, before the
// application object is made: connecting to the display already warns.
void routeQtMessagesToTheLog();

} // namespace navorel
