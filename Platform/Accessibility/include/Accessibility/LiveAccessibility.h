#pragma once

#include "Accessibility/Accessibility.h"

#include <memory>

namespace navorel {

// Other applications' user interfaces through AT-SPI2 (the desktop's
// accessibility bus, found through DISPLAY or the session bus when first
// used; accessibility is turned on for the session then, so that programs
// that decide at their start, Qt's, take part from then on). Toolkits shape
// their trees differently; the elements handed out all answer in one shape:
//   menu bar -> menu bar item -> one menu -> menu items, a menu item with a
//   submenu holding that one menu.
// GTK leaves out the menu level (its items with a submenu hold the submenu's
// items directly); the adapter supplies it.
class LiveAccessibility final : public Accessibility {
public:
    LiveAccessibility();
    ~LiveAccessibility() override;

    AXUIElement createApplication(int processIdentifier) override;
    void turnOnForSession() override;
};

} // namespace navorel
