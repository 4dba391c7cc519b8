/*
 * Supplies the accessibility backend: the AT-SPI2 one when live, and an empty in-memory desktop
 * under test.
 */
#include "Accessibility/FakeAccessibility.h"
#include "Accessibility/LiveAccessibility.h"

namespace navorel {

AccessibilityKey::Value AccessibilityKey::liveValue() { return std::make_shared<LiveAccessibility>(); }

AccessibilityKey::Value AccessibilityKey::testValue() { return std::make_shared<FakeAccessibility>(); }

} // namespace navorel
