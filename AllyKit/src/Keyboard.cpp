#include "AllyKit/Keyboard.h"

#include "AllyKit/KeyboardLayoutMap.h"
#include "Dependencies/DependencyValues.h"
#include "StringExtensions/StringExtensions.h"
#include "UnicodeText.h"

namespace navorel {

namespace {
constexpr CGKeyCode returnKeyCode = 36;
constexpr CGKeyCode tabKeyCode = 48;
} // namespace

void Keyboard::pressKey(CGKeyCode keyCode, CGEventFlags flags) {
    // A key-down that could not be made still gets its key-up, so nothing is
    // left pressed when only the first half failed.
    const KeyEvent press[] = {KeyEvent::key(keyCode, true, flags), KeyEvent::key(keyCode, false, flags)};
    dependency<KeyboardSystemKey>()->postPress(press);
}

void Keyboard::pressKeys(const std::vector<CGKeyCode>& keys, CGEventFlags flags) {
    if (keys.empty()) return;
    std::vector<KeyEvent> press;
    for (CGKeyCode key : keys) press.push_back(KeyEvent::key(key, true, flags));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) press.push_back(KeyEvent::key(*it, false, flags));
    dependency<KeyboardSystemKey>()->postPress(press);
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

std::vector<std::string> Keyboard::characters(std::string_view text) { return navorel::characters(text); }

void Keyboard::typeCharacter(std::string_view character, CGEventFlags flags) {
    const std::u16string units = allykit::utf16(character);
    const KeyEvent press[] = {KeyEvent::text(units, true, flags), KeyEvent::text(units, false, flags)};
    dependency<KeyboardSystemKey>()->postPress(press);
}

bool Keyboard::typeCharacterWithModifiers(std::string_view character, CGEventFlags flags) {
    std::optional<CGKeyCode> keyCode;
    {
        auto& map = *KeyboardLayoutMap::shared();
        std::lock_guard guard(map.lock);
        map.refreshIfNeeded();
        keyCode = map.lookup(character);
    }
    if (keyCode) {
        pressKey(*keyCode, flags);
        return true;
    }
    typeCharacter(character, flags);
    return false;
}

void Keyboard::typeTextCharacter(std::string_view character, CGEventFlags flags, bool withLayoutKey) {
    if (character == "\n") pressKey(returnKeyCode, flags);
    else if (character == "\t") pressKey(tabKeyCode, flags);
    else if (withLayoutKey) typeCharacterWithModifiers(character, flags);
    else typeCharacter(character, flags);
}

Keyboard::TypingRun::TypingRun(std::string_view text) : system_(dependency<KeyboardSystemKey>()) {
    system_->beginTextRun(allykit::utf16(text));
}

Keyboard::TypingRun::~TypingRun() { system_->endTextRun(); }

void Keyboard::typeText(std::string_view text, CGEventFlags flags, double delay, std::stop_token stop) {
    auto system = dependency<KeyboardSystemKey>();
    const TypingRun run(text);
    for (const std::string& character : navorel::characters(text)) {
        typeTextCharacter(character, flags, false);
        if (delay > 0) system->pause(delay, stop);
    }
}

} // namespace navorel
