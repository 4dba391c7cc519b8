#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Synthesised keyboard input. A character is one user-perceived character
// (an extended grapheme cluster) as UTF-8 text. Nothing here fails: an event
// that cannot be made (a character the display has no key for) is skipped,
// and the rest go on. Whether any event can be posted at all is the keyboard
// system's `canPost`.
namespace Keyboard {

// Key-down then key-up of the key, both with `flags`, as one press (see
// `KeyboardSystem::postPress`): the key is let go of before the server's key
// repeat could type it again.
void pressKey(CGKeyCode keyCode, CGEventFlags flags);

// Key-downs in list order, then key-ups in reverse order, all with `flags`,
// as one press.
void pressKeys(const std::vector<CGKeyCode>& keys, CGEventFlags flags);

CGEventFlags modifierFlags(bool cmd, bool ctrl, bool fn, bool opt, bool shift);

// The characters of `text` as typing goes through them, in order.
std::vector<std::string> characters(std::string_view text);

// A key-down and key-up that carry the character's text, whatever key the
// layout has for it, as one press: no pause between them, which would let
// the server's key repeat type the character twice.
void typeCharacter(std::string_view character, CGEventFlags flags);

// Presses the key that types the character on the current layout, with the
// caller's flags only; true when there was one. Otherwise types the
// character as text and answers false.
bool typeCharacterWithModifiers(std::string_view character, CGEventFlags flags);

// One character of a text as typing goes through it: line feed as the Return
// key, tab as the Tab key, any other with the key that types it on the
// current layout when `withLayoutKey` (as `typeCharacterWithModifiers`), else
// as text.
void typeTextCharacter(std::string_view character, CGEventFlags flags, bool withLayoutKey);

// Keeps the keyboard ready to type `text` while it lives. Typing a text
// inside one run lets a receiver that reads its keys late still read every
// character as it was meant.
class TypingRun {
public:
    explicit TypingRun(std::string_view text);
    ~TypingRun();
    TypingRun(const TypingRun&) = delete;
    TypingRun& operator=(const TypingRun&) = delete;

private:
    std::shared_ptr<KeyboardSystem> system_;
};

// Types each character of `text` (line feed as Return, tab as Tab, the rest
// as text), pausing `delay` seconds after each one when `delay` is above 0.
// A stop request cuts the pauses short; the typing goes on.
void typeText(std::string_view text, CGEventFlags flags, double delay, std::stop_token stop = {});

} // namespace Keyboard

} // namespace navorel
