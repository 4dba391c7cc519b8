#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace navorel {

// Keys are named by the virtual key codes that stored shortcuts carry (the
// ANSI key positions: 0 is the key in the "A" position, 36 Return, 48 Tab);
// the live system maps them to the keys of this machine.
using CGKeyCode = std::uint16_t;
using CGEventFlags = std::uint64_t;

inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;

// The modifier state that selects a key's shifted character in a translation.
inline constexpr std::uint32_t shiftModifierKeyState = 2;

// The character table of one keyboard layout.
class KeyboardLayoutData {
public:
    virtual ~KeyboardLayoutData() = default;
    // The UTF-16 units that the key types with the modifier state (0 or
    // `shiftModifierKeyState`), dead keys yielding their own character; at
    // most four units. None when the key cannot be translated; the text may
    // be empty when the key types nothing.
    virtual std::optional<std::u16string> translate(CGKeyCode keyCode, std::uint32_t modifierKeyState) const = 0;
};

// The keyboard input source in use: its identifier (none when it reports
// none) and its layout (none when it has no character table).
struct KeyboardInputSource {
    std::optional<std::string> inputSourceID;
    std::shared_ptr<const KeyboardLayoutData> unicodeKeyLayoutData;
};

// One key-down or key-up: of a key, or one that carries `units` (a
// character's UTF-16 units) as the text it types, whatever key the layout
// would need for it.
struct KeyEvent {
    enum class Kind { key, text };
    Kind kind = Kind::key;
    bool keyDown = false;
    CGKeyCode keyCode = 0;
    std::u16string units;
    CGEventFlags flags = 0;

    static KeyEvent key(CGKeyCode keyCode, bool keyDown, CGEventFlags flags) {
        return {Kind::key, keyDown, keyCode, {}, flags};
    }
    static KeyEvent text(std::u16string_view units, bool keyDown, CGEventFlags flags) {
        return {Kind::text, keyDown, 0, std::u16string(units), flags};
    }
};

// Where synthesised keyboard events go, and which layout turns keys into
// characters.
class KeyboardSystem {
public:
    virtual ~KeyboardSystem() = default;

    // Whether events can be posted at all (the live system: whether it has
    // a display to post them to). A single event that cannot be made is
    // skipped without a word, as a character without a key must be; so a
    // caller that answers for its keys asks this first, or nothing would
    // tell it that none of them went out.
    virtual bool canPost() = 0;

    // The process whose window the events posted now would reach: the one
    // holding the keyboard focus (where the focus follows the pointer, the
    // one under it). None when no window of a process that names itself
    // holds it, or nothing can be posted.
    virtual std::optional<int> focusedProcess() = 0;

    // Posts the events in order as one press: sent together, so that the
    // receiver gets them back to back and the server's key repeat cannot
    // fire between a key's down and its up, however busy the machine. Each
    // arrives with exactly its own modifier flags in effect. An event that
    // cannot be made is skipped, and so is the key-up of a text whose
    // key-down could not be made; the others go.
    virtual void postPress(std::span<const KeyEvent> events) = 0;

    // Paces a sequence of events: blocks for `seconds` on the continuous
    // clock; zero and less return at once, a stop request ends it early.
    virtual void pause(double seconds, std::stop_token stop = {}) = 0;

    // None when the system reports no current keyboard input source.
    virtual std::optional<KeyboardInputSource> currentKeyboardInputSource() = 0;

    // Brackets a run of text events that types `text` (UTF-16): whatever the
    // system needs to type its characters is set up once, before the first
    // event, and stays unchanged until the run ends, so a receiver that
    // reads its events late still reads them as they were meant. Runs may
    // overlap; text events outside a run set up what they need themselves.
    virtual void beginTextRun(std::u16string_view text) { (void)text; }
    virtual void endTextRun() {}
};

struct KeyboardSystemKey {
    using Value = std::shared_ptr<KeyboardSystem>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
