#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Synthesised keyboard input. A character is one user-perceived character
// (an extended grapheme cluster) as UTF-8 text. An event that cannot be made
// (no display to post to, a key the display has not got) is skipped, and the
// call answers that not everything went out.
namespace Keyboard {

// Key-down then key-up of the key, both with `flags`; a key-down that could
// not be made still gets its key-up. True when both went out.
bool pressKey(CGKeyCode keyCode, CGEventFlags flags);

// Key-downs in list order, then key-ups in reverse order, all with `flags`.
// True when every one went out.
bool pressKeys(const std::vector<CGKeyCode>& keys, CGEventFlags flags);

CGEventFlags modifierFlags(bool cmd, bool ctrl, bool fn, bool opt, bool shift);

// The characters of `text` as typing goes through them, in order.
std::vector<std::string> characters(std::string_view text);

// A key-down and key-up that carry the character's text, 0.001 seconds
// apart, whatever key the layout has for it. Nothing is posted when the
// key-down cannot be made. True when both went out.
bool typeCharacter(std::string_view character, CGEventFlags flags);

// How `typeCharacterWithModifiers` sent a character.
enum class TypedWith { layoutKey, text };

// Presses the key that types the character on the current layout, with the
// caller's flags only, when there is one; otherwise types the character as
// text. None when its events could not all be made.
std::optional<TypedWith> typeCharacterWithModifiers(std::string_view character, CGEventFlags flags);

// One character of a text as typing goes through it: line feed as the Return
// key, tab as the Tab key, any other with the key that types it on the
// current layout when `withLayoutKey` (as `typeCharacterWithModifiers`), else
// as text. True when its events went out.
bool typeTextCharacter(std::string_view character, CGEventFlags flags, bool withLayoutKey);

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
// A stop request cuts the pauses short; the typing goes on. Stops at a
// character whose events could not be made and answers false.
bool typeText(std::string_view text, CGEventFlags flags, double delay, std::stop_token stop = {});

} // namespace Keyboard

} // namespace navorel
