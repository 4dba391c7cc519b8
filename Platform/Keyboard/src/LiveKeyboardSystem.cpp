#include "Keyboard/LiveKeyboardSystem.h"

#include "Concurrency/ContinuousClock.h"
#include "Keyboard/LinuxKeyCodes.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <utility>
#include <mutex>
#include <vector>

namespace navorel {

namespace {

constexpr CGKeyCode commandKey = 55, shiftKey = 56, optionKey = 58, controlKey = 59;

std::u16string utf16(char32_t codePoint) {
    if (codePoint < 0x10000) return std::u16string(1, static_cast<char16_t>(codePoint));
    codePoint -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (codePoint >> 10)), static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF))};
}

std::vector<char32_t> codePoints(std::u16string_view units) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            out.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

// A dead key stands for the accent it puts on the next letter; translated
// on its own it types the accent's spacing form.
char32_t deadKeyCharacter(KeySym keysym) {
    switch (keysym) {
    case XK_dead_grave: return U'`';
    case XK_dead_acute: return U'\u00B4';
    case XK_dead_circumflex: return U'^';
    case XK_dead_tilde: return U'~';
    case XK_dead_macron: return U'\u00AF';
    case XK_dead_breve: return U'\u02D8';
    case XK_dead_abovedot: return U'\u02D9';
    case XK_dead_diaeresis: return U'\u00A8';
    case XK_dead_abovering: return U'\u02DA';
    case XK_dead_doubleacute: return U'\u02DD';
    case XK_dead_caron: return U'\u02C7';
    case XK_dead_cedilla: return U'\u00B8';
    case XK_dead_ogonek: return U'\u02DB';
    default: return 0;
    }
}

class LiveKeyboardLayout : public KeyboardLayoutData {
public:
    LiveKeyboardLayout(XkbDescPtr keymap, int group) : keymap_(keymap), group_(group) {}
    ~LiveKeyboardLayout() override { XkbFreeKeyboard(keymap_, 0, True); }
    LiveKeyboardLayout(const LiveKeyboardLayout&) = delete;
    LiveKeyboardLayout& operator=(const LiveKeyboardLayout&) = delete;

    std::optional<std::u16string> translate(CGKeyCode keyCode, std::uint32_t modifierKeyState) const override {
        const auto key = linuxKeyCode(keyCode);
        if (!key || *key < keymap_->min_key_code || *key > keymap_->max_key_code) return std::nullopt;
        const unsigned modifiers = (modifierKeyState & shiftModifierKeyState) ? ShiftMask : 0;
        unsigned consumed = 0;
        KeySym keysym = NoSymbol;
        if (!XkbTranslateKeyCode(keymap_, static_cast<KeyCode>(*key), XkbBuildCoreState(modifiers, group_), &consumed,
                                 &keysym))
            return std::nullopt;
        if (keysym == NoSymbol) return std::u16string();
        char32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
        if (character == 0) character = deadKeyCharacter(keysym);
        if (character == 0) return std::u16string();
        return utf16(character);
    }

private:
    XkbDescPtr keymap_;
    int group_;
};

} // namespace

// Xlib's default error handler ends the process. A keymap change the server
// refuses (another client holds the keyboard, a key code went away) must
// only fail the one character, so such requests run under this trap. The
// handler is process-wide: one trap at a time.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display), lock_(mutex()) {
        XSync(display_, False);
        failed() = false;
        previous_ = XSetErrorHandler([](Display*, XErrorEvent*) {
            failed() = true;
            return 0;
        });
    }
    ~XErrorTrap() { XSetErrorHandler(previous_); }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Whether a request since the trap was set failed.
    bool failedSoFar() {
        XSync(display_, False);
        return failed();
    }

private:
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static bool& failed() {
        static bool flag = false;
        return flag;
    }

    Display* display_;
    std::lock_guard<std::mutex> lock_;
    XErrorHandler previous_ = nullptr;
};

class LiveKeyboardSystem::Connection {
public:
    explicit Connection(std::string name) : name_(std::move(name)) {}

    ~Connection() {
        if (!display_) return;
        // Give the borrowed key codes back empty, as they were found.
        KeySym none[2] = {NoSymbol, NoSymbol};
        {
            XErrorTrap trap(display_);
            for (const auto& binding : bound_) XChangeKeyboardMapping(display_, int(binding.keyCode), 2, none, 1);
            trap.failedSoFar();
        }
        XCloseDisplay(display_);
    }

    std::mutex mutex;

    Display* display() {
        if (display_ || tried_) return display_;
        tried_ = true;
        const char* name = name_.empty() ? nullptr : name_.c_str();
        Display* display = XOpenDisplay(name);
        if (!display) return nullptr;
        int event = 0, error = 0, major = 0, minor = 0, opcode = 0;
        int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor) ||
            !XkbQueryExtension(display, &opcode, &event, &error, &xkbMajor, &xkbMinor)) {
            XCloseDisplay(display);
            return nullptr;
        }
        display_ = display;
        findSpareKeyCodes();
        return display_;
    }

    // Presses the keys of the modifier flags around `post`, so the event
    // arrives with exactly those modifiers down. fn has no key of its own
    // here and is left out.
    void withModifiers(CGEventFlags flags, unsigned ownKey, auto post) {
        std::vector<unsigned> keys;
        const std::pair<CGEventFlags, CGKeyCode> modifiers[] = {{kCGEventFlagMaskShift, shiftKey},
                                                                {kCGEventFlagMaskControl, controlKey},
                                                                {kCGEventFlagMaskAlternate, optionKey},
                                                                {kCGEventFlagMaskCommand, commandKey}};
        for (const auto& [mask, code] : modifiers) {
            const auto key = linuxKeyCode(code);
            if ((flags & mask) && key && *key != ownKey) keys.push_back(*key);
        }
        for (unsigned key : keys) XTestFakeKeyEvent(display_, key, True, CurrentTime);
        post();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
        XSync(display_, False);
    }

    // A key code that types `keysym` at every shift level, borrowed from the
    // key codes that no key uses. A binding is left in place until its key
    // code is needed again, least recently used first: a client reads the
    // keymap when it handles the event, which may be after we posted it.
    std::optional<unsigned> keyCodeTyping(KeySym keysym) {
        auto it = std::ranges::find(bound_, keysym, &Binding::keysym);
        if (it != bound_.end()) {
            bound_.splice(bound_.end(), bound_, it);
            return bound_.back().keyCode;
        }
        unsigned keyCode = 0;
        if (!spare_.empty()) {
            keyCode = spare_.back();
            spare_.pop_back();
        } else if (!bound_.empty()) {
            keyCode = bound_.front().keyCode;
            bound_.pop_front();
        } else {
            return std::nullopt;
        }
        KeySym symbols[2] = {keysym, keysym};
        XErrorTrap trap(display_);
        XChangeKeyboardMapping(display_, int(keyCode), 2, symbols, 1);
        if (trap.failedSoFar()) {
            // The key code stays spare for a later try.
            spare_.push_back(keyCode);
            return std::nullopt;
        }
        bound_.push_back({keysym, keyCode});
        return keyCode;
    }

    std::optional<unsigned> heldTextKey;

private:
    void findSpareKeyCodes() {
        int minimum = 0, maximum = 0, perKey = 0;
        XDisplayKeycodes(display_, &minimum, &maximum);
        KeySym* symbols = XGetKeyboardMapping(display_, KeyCode(minimum), maximum - minimum + 1, &perKey);
        if (!symbols) return;
        // Collected from the highest down, so the lowest is handed out first.
        std::vector<unsigned> used;
        for (CGKeyCode code = 0; code < 128; ++code)
            if (auto key = linuxKeyCode(code)) used.push_back(*key);
        for (int keyCode = maximum; keyCode >= minimum; --keyCode) {
            const KeySym* row = symbols + std::ptrdiff_t(keyCode - minimum) * perKey;
            const bool empty = std::all_of(row, row + perKey, [](KeySym s) { return s == NoSymbol; });
            if (empty && std::ranges::find(used, unsigned(keyCode)) == used.end()) spare_.push_back(unsigned(keyCode));
        }
        XFree(symbols);
    }

    struct Binding {
        KeySym keysym;
        unsigned keyCode;
    };

    std::string name_;
    Display* display_ = nullptr;
    bool tried_ = false;
    std::vector<unsigned> spare_;
    std::list<Binding> bound_;
};

LiveKeyboardSystem::LiveKeyboardSystem() : LiveKeyboardSystem(std::string()) {}

LiveKeyboardSystem::LiveKeyboardSystem(std::string display)
    : connection_(std::make_shared<Connection>(std::move(display))) {}

LiveKeyboardSystem::~LiveKeyboardSystem() = default;

bool LiveKeyboardSystem::postKeyEvent(CGKeyCode keyCode, bool keyDown, CGEventFlags flags) {
    std::lock_guard lock(connection_->mutex);
    Display* display = connection_->display();
    const auto key = linuxKeyCode(keyCode);
    if (!display || !key) return false;
    connection_->withModifiers(flags, *key, [&] { XTestFakeKeyEvent(display, *key, keyDown ? True : False, CurrentTime); });
    return true;
}

bool LiveKeyboardSystem::postTextEvent(std::u16string_view units, bool keyDown, CGEventFlags flags) {
    std::lock_guard lock(connection_->mutex);
    Display* display = connection_->display();
    if (!display) return false;
    if (!keyDown) {
        // The key-down left the text's last key pressed; this lets it go.
        const auto held = std::exchange(connection_->heldTextKey, std::nullopt);
        if (!held) return false;
        connection_->withModifiers(flags, 0, [&] { XTestFakeKeyEvent(display, *held, False, CurrentTime); });
        return true;
    }
    std::vector<KeySym> keysyms;
    for (char32_t codePoint : codePoints(units)) {
        const KeySym keysym = xkb_utf32_to_keysym(codePoint);
        if (keysym != NoSymbol) keysyms.push_back(keysym);
    }
    if (keysyms.empty()) return false;
    // One event cannot carry several characters here: all but the last are
    // typed whole, the last is held until the key-up.
    std::vector<unsigned> keys;
    for (KeySym keysym : keysyms) {
        const auto key = connection_->keyCodeTyping(keysym);
        if (!key) return false;
        keys.push_back(*key);
    }
    connection_->withModifiers(flags, 0, [&] {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            XTestFakeKeyEvent(display, keys[i], True, CurrentTime);
            if (i + 1 < keys.size()) XTestFakeKeyEvent(display, keys[i], False, CurrentTime);
        }
    });
    connection_->heldTextKey = keys.back();
    return true;
}

void LiveKeyboardSystem::pause(double seconds, std::stop_token stop) { ContinuousClock::sleep(seconds, std::move(stop)); }

std::optional<KeyboardInputSource> LiveKeyboardSystem::currentKeyboardInputSource() {
    std::lock_guard lock(connection_->mutex);
    Display* display = connection_->display();
    if (!display) return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    const int group = state.group;

    KeyboardInputSource source;
    // The layout's identity: the symbols the server compiled its keymap from
    // and the group in use, so both a new layout and a group switch count as
    // a new input source.
    if (XkbDescPtr names = XkbAllocKeyboard()) {
        if (XkbGetNames(display, XkbSymbolsNameMask, names) == Success && names->names &&
            names->names->symbols != None) {
            if (char* symbols = XGetAtomName(display, names->names->symbols)) {
                source.inputSourceID = std::string(symbols) + "#" + std::to_string(group);
                XFree(symbols);
            }
        }
        XkbFreeKeyboard(names, 0, True);
    }
    if (XkbDescPtr keymap = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd))
        source.unicodeKeyLayoutData = std::make_shared<LiveKeyboardLayout>(keymap, group);
    return source;
}

} // namespace navorel
