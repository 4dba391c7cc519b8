#include "AllyKit/Keyboard.h"

#include "AllyKit/KeyboardLayoutMap.h"
#include "Dependencies/DependencyValues.h"
#include "UnicodeText.h"

namespace navorel {

namespace {
constexpr CGKeyCode returnKeyCode = 36;
constexpr CGKeyCode tabKeyCode = 48;
constexpr double textEventKeyPause = 0.001;
} // namespace

bool Keyboard::pressKey(CGKeyCode keyCode, CGEventFlags flags) {
    auto system = dependency<KeyboardSystemKey>();
    // A key-down that could not be made still gets its key-up, so nothing is
    // left pressed when only the first half failed.
    const bool down = system->postKeyEvent(keyCode, true, flags);
    const bool up = system->postKeyEvent(keyCode, false, flags);
    return down && up;
}

bool Keyboard::pressKeys(const std::vector<CGKeyCode>& keys, CGEventFlags flags) {
    auto system = dependency<KeyboardSystemKey>();
    bool sent = true;
    for (CGKeyCode key : keys) sent = system->postKeyEvent(key, true, flags) && sent;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) sent = system->postKeyEvent(*it, false, flags) && sent;
    return sent;
}

CGEventFlags Keyboard::modifierFlags(bool cmd, bool ctrl, bool fn, bool opt, bool shift) {
    CGEventFlags flags = 0;
    if (cmd) flags |= kCGEventFlagMaskCommand;
    if (ctrl) flags |= kCGEventFlagMaskControl;
    if (fn) flags |= kCGEventFlagMaskSecondaryFn;
    if (opt) flags |= kCGEventFlagMaskAlternate;
    if (shift) flags |= kCGEventFlagMaskShift;
    return flags;
}

std::vector<std::string> Keyboard::characters(std::string_view text) { return allykit::characters(text); }

bool Keyboard::typeCharacter(std::string_view character, CGEventFlags flags) {
    auto system = dependency<KeyboardSystemKey>();
    const std::u16string units = allykit::utf16(character);
    if (!system->postTextEvent(units, true, flags)) return false;
    system->pause(textEventKeyPause);
    return system->postTextEvent(units, false, flags);
}

std::optional<Keyboard::TypedWith> Keyboard::typeCharacterWithModifiers(std::string_view character, CGEventFlags flags) {
    std::optional<CGKeyCode> keyCode;
    {
        auto& map = *KeyboardLayoutMap::shared();
        std::lock_guard guard(map.lock);
        map.refreshIfNeeded();
        keyCode = map.lookup(character);
    }
    if (keyCode) {
        if (!pressKey(*keyCode, flags)) return std::nullopt;
        return TypedWith::layoutKey;
    }
    if (!typeCharacter(character, flags)) return std::nullopt;
    return TypedWith::text;
}

bool Keyboard::typeTextCharacter(std::string_view character, CGEventFlags flags, bool withLayoutKey) {
    if (character == "\n") return pressKey(returnKeyCode, flags);
    if (character == "\t") return pressKey(tabKeyCode, flags);
    if (withLayoutKey) return typeCharacterWithModifiers(character, flags).has_value();
    return typeCharacter(character, flags);
}

Keyboard::TypingRun::TypingRun(std::string_view text) : system_(dependency<KeyboardSystemKey>()) {
    system_->beginTextRun(allykit::utf16(text));
}

Keyboard::TypingRun::~TypingRun() { system_->endTextRun(); }

bool Keyboard::typeText(std::string_view text, CGEventFlags flags, double delay, std::stop_token stop) {
    auto system = dependency<KeyboardSystemKey>();
    const TypingRun run(text);
    for (const std::string& character : allykit::characters(text)) {
        if (!typeTextCharacter(character, flags, false)) return false;
        if (delay > 0) system->pause(delay, stop);
    }
    return true;
}

} // namespace navorel
