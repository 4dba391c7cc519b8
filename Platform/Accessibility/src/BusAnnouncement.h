#pragma once

#include <string>

namespace navorel {

// Announces the accessibility bus on the X display's root window
// (`AT_SPI_BUS`), as the bus launcher does when it knows the display.
// Toolkits read it first as they start: Qt 5 connects to the bus at once
// from it, where without it it registers before its own asynchronous
// connection is made, fails, and never tries again. A launcher started
// without the display (by bus activation or as a user service) leaves it
// out. An announcement that names another address is replaced: the
// launcher's answer is the bus that runs. Nothing happens without an X
// display. False, with the reason in `why`, when the display cannot be
// reached or written.
bool announceAccessibilityBus(const std::string& address, std::string* why);

} // namespace navorel
