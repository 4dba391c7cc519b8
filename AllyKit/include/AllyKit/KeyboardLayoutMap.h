#pragma once

#include "AllyKit/Keyboard.h"
#include "Keyboard/KeyboardSystem.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace navorel {

// Which key types a character on the current keyboard layout, rebuilt when
// the input source changes. Characters are compared under canonical
// equivalence.
class KeyboardLayoutMap {
public:
    static const std::shared_ptr<KeyboardLayoutMap>& shared();

    // None when no key of the current layout types the character.
    std::optional<CGKeyCode> keycode(std::string_view character);

    // Forgets the table and the input source it was built for.
    void invalidate();

private:
    KeyboardLayoutMap() = default;
    // Looks up and posts in one go, under the same lock as `keycode`.
    friend bool Keyboard::typeCharacterWithModifiers(std::string_view, CGEventFlags);

    // Both need `lock` held.
    void refreshIfNeeded();
    void rebuild();
    std::optional<CGKeyCode> lookup(std::string_view character) const;

    static std::optional<KeyboardInputSource> currentInputSource();
    static std::shared_ptr<const KeyboardLayoutData> currentLayoutData();
    // The first character that the key types with the modifier state.
    static std::optional<std::string> character(CGKeyCode keyCode, std::uint32_t modifierState,
                                                const KeyboardLayoutData& layoutData);

    std::unordered_map<std::string, CGKeyCode> characterToKeycode;
    std::optional<std::string> cachedInputSourceID;
    std::mutex lock;
};

} // namespace navorel
