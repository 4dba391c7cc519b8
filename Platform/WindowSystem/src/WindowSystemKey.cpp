/*
 * Supplies the X11 window system for live use and an empty in-memory one for tests; every call
 * makes a new instance.
 */
#include "WindowSystem/FakeWindowSystem.h"
#include "WindowSystem/LiveWindowSystem.h"

namespace navorel {

WindowSystemKey::Value WindowSystemKey::liveValue() { return std::make_shared<LiveWindowSystem>(); }

WindowSystemKey::Value WindowSystemKey::testValue() { return std::make_shared<FakeWindowSystem>(); }

} // namespace navorel
