#include "Keyboard/FakeKeyboardSystem.h"
#include "Keyboard/LiveKeyboardSystem.h"

namespace navorel {

KeyboardSystemKey::Value KeyboardSystemKey::liveValue() { return std::make_shared<LiveKeyboardSystem>(); }

KeyboardSystemKey::Value KeyboardSystemKey::testValue() { return std::make_shared<FakeKeyboardSystem>(); }

} // namespace navorel
