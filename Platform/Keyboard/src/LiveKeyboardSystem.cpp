#include "Keyboard/LiveKeyboardSystem.h"

#include "Concurrency/ContinuousClock.h"
#include "Keyboard/LinuxKeyCodes.h"
#include "X11Properties/WindowProperties.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace navorel {

namespace {

constexpr CGKeyCode shiftKey = 56, optionKey = 58, controlKey = 59;

// How long borrowed key codes keep their characters after the last run: a
// receiver reads the keymap again only when it gets to the change notice,
// which may be well after the keys were posted.
constexpr double restoreDelaySeconds = 2.0;
// The pause before key codes are bound anew within one run.
constexpr double rebindSettleSeconds = 1.0;
// How long a keymap change needs to reach every client: some (Chromium)
// read it well after the change notice, and would read a key posted before
// that with the old binding.
constexpr double keymapSettleSeconds = 0.3;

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

namespace {

// The innermost window under the pointer.
Window windowUnderPointer(Display* display) {
    Window window = DefaultRootWindow(display);
    for (;;) {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) || child == None)
            return window;
        window = child;
    }
}

// A key event goes to the focus window, or, while the focus follows the
// pointer (PointerRoot, or the root window itself), to the window under the
// pointer. Its program is that of the nearest window up from there that
// names its process: toolkits focus a child of their top-level window.
std::optional<int> focusedProcessOn(Display* display) {
    // Windows may go while we walk them.
    XErrorTrap trap(display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None) return std::nullopt;
    const Window rootWindow = DefaultRootWindow(display);
    if (focus == PointerRoot || focus == rootWindow) focus = windowUnderPointer(display);
    for (Window window = focus; window != None && window != rootWindow;) {
        if (auto pid = x11::processOfWindow(display, window)) return pid;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        window = parent;
    }
    return std::nullopt;
}

} // namespace

class LiveKeyboardSystem::Connection {
public:
    explicit Connection(std::string name) : name_(std::move(name)) {}

    ~Connection() {
        if (!display_) return;
        restorer_.request_stop();
        if (restorer_.joinable()) restorer_.join();
        // Give the borrowed key codes back empty, as they were found.
        restoreAll();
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
        restorer_ = std::jthread([this](std::stop_token stop) { restoreWhenIdle(stop); });
        return display_;
    }

    // Presses the keys of the modifier flags (and `extraKeys`) around `post`,
    // so the event arrives with exactly those modifiers down. Command is
    // Control here: applications use Control for what Command does
    // elsewhere, and Super belongs to the desktop. fn has no key and is left
    // out.
    void withModifiers(CGEventFlags flags, unsigned ownKey, const std::vector<unsigned>& extraKeys, auto post) {
        std::vector<unsigned> keys;
        const std::pair<CGEventFlags, CGKeyCode> modifiers[] = {{kCGEventFlagMaskShift, shiftKey},
                                                                {kCGEventFlagMaskControl, controlKey},
                                                                {kCGEventFlagMaskCommand, controlKey},
                                                                {kCGEventFlagMaskAlternate, optionKey}};
        auto add = [&](unsigned key) {
            if (key != ownKey && std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
        };
        for (const auto& [mask, code] : modifiers) {
            if (flags & mask)
                if (const auto key = linuxKeyCode(code)) add(*key);
        }
        for (unsigned key : extraKeys) add(key);
        for (unsigned key : keys) XTestFakeKeyEvent(display_, key, True, CurrentTime);
        post();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    }
    void withModifiers(CGEventFlags flags, unsigned ownKey, auto post) { withModifiers(flags, ownKey, {}, post); }

    // Sends the events that `post` makes to the server in one go, with the
    // keyboard's key repeat off meanwhile, and waits until the server has
    // them. The server repeats a key that stays down past the repeat delay,
    // which may be a millisecond: events that reach it together are mostly
    // handled in one go, but a server held off the processor between two of
    // them (a busy machine) still repeated about one key in 30,000. With the
    // repeat off when a key goes down, no repeat is ever started for it.
    // The repeat is turned on again with the last events, and only when it
    // was on: a key a person presses in that millisecond does not repeat.
    // (Turning it off for the XTest keyboard alone is not enough: the core
    // keyboard takes over the controls of the device that typed last, and
    // kept the repeat off.)
    void postTogether(auto post) {
        XErrorTrap trap(display_);
        const bool repeatWasOn = suspendRepeat();
        post();
        if (repeatWasOn) XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, XkbRepeatKeysMask);
        // A failure here is a key code the server refused; the events that
        // it took are out, and there is nothing to undo.
        (void)trap.failedSoFar();
    }

    // A key and the level keys that make it type one character.
    struct Stroke {
        unsigned keyCode = 0;
        std::vector<unsigned> levelKeys;
    };

    // Reads which key and level types each character on the layout in use,
    // with the lock keys as they stand.
    void readLayout() {
        layoutKeys_.clear();
        XkbStateRec state{};
        if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return;
        XkbDescPtr keymap = XkbGetMap(display_, XkbAllClientInfoMask, XkbUseCoreKbd);
        if (!keymap) return;
        std::optional<unsigned> levelThreeKey;
        unsigned levelThreeMask = 0;
        for (int key = keymap->min_key_code; key <= keymap->max_key_code && !levelThreeKey; ++key) {
            if (XkbKeyNumSyms(keymap, key) > 0 && XkbKeySymsPtr(keymap, key)[0] == XK_ISO_Level3_Shift &&
                keymap->map->modmap[key] != 0) {
                levelThreeKey = unsigned(key);
                levelThreeMask = keymap->map->modmap[key];
            }
        }
        const auto shift = linuxKeyCode(shiftKey);
        struct Level {
            unsigned mask;
            std::vector<unsigned> keys;
        };
        std::vector<Level> levels{{0, {}}};
        if (shift) levels.push_back({ShiftMask, {*shift}});
        if (levelThreeKey) {
            levels.push_back({levelThreeMask, {*levelThreeKey}});
            if (shift) levels.push_back({ShiftMask | levelThreeMask, {*shift, *levelThreeKey}});
        }
        // Plain keys before shifted ones before AltGr, and lower key codes
        // first, so the main keys win over the keypad.
        for (const auto& level : levels) {
            for (int key = keymap->min_key_code; key <= keymap->max_key_code; ++key) {
                if (std::ranges::find(spare_, unsigned(key)) != spare_.end()) continue;
                unsigned consumed = 0;
                KeySym keysym = NoSymbol;
                const unsigned modifiers = level.mask | state.locked_mods;
                if (!XkbTranslateKeyCode(keymap, KeyCode(key), XkbBuildCoreState(modifiers, state.group), &consumed,
                                         &keysym) ||
                    keysym == NoSymbol)
                    continue;
                const char32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
                if (character != 0) layoutKeys_.try_emplace(character, Stroke{unsigned(key), level.keys});
            }
        }
        XkbFreeKeyboard(keymap, 0, True);
    }

    // The keysyms that the characters of `units` need on borrowed key codes:
    // those that no key of the layout types, each once, in text order.
    std::vector<KeySym> borrowedKeysymsFor(std::u16string_view units) const {
        std::vector<KeySym> out;
        for (char32_t codePoint : codePoints(units)) {
            if (layoutKeys_.contains(codePoint)) continue;
            const KeySym keysym = xkb_utf32_to_keysym(codePoint);
            if (keysym != NoSymbol && std::ranges::find(out, keysym) == out.end()) out.push_back(keysym);
        }
        return out;
    }

    void beginRun(std::u16string_view text) {
        ++openRuns_;
        restoreAt_ = 0;
        readLayout();
        const auto wanted = borrowedKeysymsFor(text);
        runKeysyms_.insert(runKeysyms_.end(), wanted.begin(), wanted.end());
        bind(wanted, false);
    }

    // Text events outside a run bind what they need themselves.
    void prepareOutsideRun(std::u16string_view units) {
        if (openRuns_ > 0) return;
        readLayout();
        bind(borrowedKeysymsFor(units), true);
        scheduleRestore();
    }

    void endRun() {
        if (openRuns_ > 0 && --openRuns_ == 0) {
            runKeysyms_.clear();
            scheduleRestore();
        }
    }

    // The key for one character: its own key on the layout, else the
    // borrowed key code bound to it. A run binds everything it needs before
    // its first key; only when it needs more characters than there are
    // spare key codes are codes bound anew, after a pause that lets the
    // receiver read the keys typed with the old binding.
    std::optional<Stroke> strokeFor(char32_t codePoint) {
        if (auto it = layoutKeys_.find(codePoint); it != layoutKeys_.end()) return it->second;
        const KeySym keysym = xkb_utf32_to_keysym(codePoint);
        if (keysym == NoSymbol) return std::nullopt;
        if (auto stroke = borrowedStroke(keysym)) {
            waitForKeymapToSettle();
            return stroke;
        }
        if (openRuns_ == 0) {
            readLayout();
            bind({keysym}, true);
            scheduleRestore();
        } else {
            ContinuousClock::sleep(rebindSettleSeconds);
            std::vector<KeySym> wanted{keysym};
            for (KeySym other : runKeysyms_)
                if (other != keysym && !borrowedStroke(other, false)) wanted.push_back(other);
            bind(wanted, true);
        }
        waitForKeymapToSettle();
        return borrowedStroke(keysym);
    }

private:
    void waitForKeymapToSettle() const { ContinuousClock::sleep(keymapSettledAt_ - ContinuousClock::now()); }

    // Turns the keyboard's key repeat off; true when it was on.
    bool suspendRepeat() {
        XkbDescPtr controls = XkbAllocKeyboard();
        if (!controls) return false;
        controls->device_spec = XkbUseCoreKbd;
        const bool on = XkbGetControls(display_, XkbControlsEnabledMask, controls) == Success && controls->ctrls &&
                        (controls->ctrls->enabled_ctrls & XkbRepeatKeysMask);
        XkbFreeKeyboard(controls, 0, True);
        if (on) XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, 0);
        return on;
    }

    struct Borrowed {
        unsigned keyCode;
        std::array<KeySym, 2> keysyms{NoSymbol, NoSymbol};
        std::uint64_t lastUse = 0;

        bool isEmpty() const { return keysyms[0] == NoSymbol; }
    };

    std::optional<Stroke> borrowedStroke(KeySym keysym, bool markUsed = true) {
        for (auto& borrowed : borrowed_) {
            for (std::size_t level = 0; level < borrowed.keysyms.size(); ++level) {
                if (borrowed.keysyms[level] != keysym) continue;
                if (markUsed) borrowed.lastUse = ++useCounter_;
                Stroke stroke{borrowed.keyCode, {}};
                if (level == 1)
                    if (const auto shift = linuxKeyCode(shiftKey)) stroke.levelKeys.push_back(*shift);
                return stroke;
            }
        }
        return std::nullopt;
    }

    bool isNeeded(const Borrowed& borrowed, const std::vector<KeySym>& wanted) const {
        return std::ranges::any_of(borrowed.keysyms, [&](KeySym keysym) {
            return keysym != NoSymbol && (std::ranges::find(wanted, keysym) != wanted.end() ||
                                          std::ranges::find(runKeysyms_, keysym) != runKeysyms_.end());
        });
    }

    // Binds the keysyms of `wanted` that have no key code yet, two to a key
    // code (the second with Shift), in one keymap change. Empty codes are
    // taken first, then codes whose characters no open run needs, least
    // recently used first; with `evictNeeded`, then any code.
    void bind(const std::vector<KeySym>& wanted, bool evictNeeded) {
        std::vector<KeySym> missing;
        for (KeySym keysym : wanted)
            if (!borrowedStroke(keysym, false)) missing.push_back(keysym);
        if (missing.empty()) return;

        std::vector<Borrowed*> candidates;
        for (auto& borrowed : borrowed_)
            if (borrowed.isEmpty()) candidates.push_back(&borrowed);
        std::vector<Borrowed*> used;
        for (auto& borrowed : borrowed_)
            if (!borrowed.isEmpty() && (evictNeeded || !isNeeded(borrowed, wanted))) used.push_back(&borrowed);
        std::ranges::sort(used, {}, [](const Borrowed* borrowed) { return borrowed->lastUse; });
        candidates.insert(candidates.end(), used.begin(), used.end());

        std::vector<Borrowed> changes;
        std::size_t next = 0;
        for (Borrowed* candidate : candidates) {
            if (next >= missing.size()) break;
            Borrowed changed{candidate->keyCode};
            changed.keysyms[0] = missing[next++];
            if (next < missing.size()) changed.keysyms[1] = missing[next++];
            changed.lastUse = ++useCounter_;
            changes.push_back(changed);
        }
        if (!apply(changes)) return;
        for (const auto& changed : changes)
            *std::ranges::find(borrowed_, changed.keyCode, &Borrowed::keyCode) = changed;
    }

    void restoreAll() {
        std::vector<Borrowed> changes;
        for (const auto& borrowed : borrowed_)
            if (!borrowed.isEmpty()) changes.push_back(Borrowed{borrowed.keyCode});
        if (apply(changes))
            for (auto& borrowed : borrowed_) borrowed.keysyms = {NoSymbol, NoSymbol};
    }

    // One keymap change for all of `changes`: every client rereads the
    // keymap once, and has the whole binding when it does.
    bool apply(const std::vector<Borrowed>& changes) {
        if (changes.empty()) return true;
        XErrorTrap trap(display_);
        XkbDescPtr keymap = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (!keymap) return false;
        unsigned low = changes.front().keyCode, high = low;
        bool ok = true;
        for (const auto& change : changes) {
            low = std::min(low, change.keyCode);
            high = std::max(high, change.keyCode);
            // One group of one or two levels (the second with Shift), or no
            // group at all for a key code given back.
            const bool twoLevels = change.keysyms[1] != NoSymbol;
            const int groups = change.isEmpty() ? 0 : 1;
            const int width = twoLevels ? 2 : 1;
            KeySym* keysyms = XkbResizeKeySyms(keymap, int(change.keyCode), groups * width);
            if (!keysyms) {
                ok = false;
                break;
            }
            XkbSymMapRec& map = keymap->map->key_sym_map[change.keyCode];
            map.kt_index[0] = twoLevels ? XkbTwoLevelIndex : XkbOneLevelIndex;
            map.group_info = static_cast<unsigned char>(XkbSetNumGroups(map.group_info, groups));
            map.width = static_cast<unsigned char>(width);
            if (groups == 0) continue;
            keysyms[0] = change.keysyms[0];
            if (twoLevels) keysyms[1] = change.keysyms[1];
        }
        if (ok) {
            XkbMapChangesRec request{};
            request.changed = XkbKeySymsMask;
            request.first_key_sym = KeyCode(low);
            request.num_key_syms = static_cast<unsigned char>(high - low + 1);
            ok = XkbChangeMap(display_, keymap, &request);
        }
        XkbFreeKeyboard(keymap, 0, True);
        ok = !trap.failedSoFar() && ok;
        if (ok) keymapSettledAt_ = ContinuousClock::now() + keymapSettleSeconds;
        // The server tells every client of the change, this one included;
        // nothing here reads those notices.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
        return ok;
    }

    void scheduleRestore() {
        restoreAt_ = ContinuousClock::now() + restoreDelaySeconds;
        restoreChanged_.notify_all();
    }

    // Gives the borrowed key codes back once no run has used them for a
    // while: a receiver that reads its keys late must still find them bound.
    void restoreWhenIdle(std::stop_token stop) {
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            if (restoreAt_ == 0) {
                restoreChanged_.wait(lock, stop, [this] { return restoreAt_ != 0; });
                continue;
            }
            const double left = restoreAt_ - ContinuousClock::now();
            if (left > 0) {
                restoreChanged_.wait_for(lock, stop, std::chrono::duration<double>(left), [] { return false; });
                continue;
            }
            if (openRuns_ == 0) restoreAll();
            restoreAt_ = 0;
        }
    }

    void findSpareKeyCodes() {
        int minimum = 0, maximum = 0, perKey = 0;
        XDisplayKeycodes(display_, &minimum, &maximum);
        KeySym* symbols = XGetKeyboardMapping(display_, KeyCode(minimum), maximum - minimum + 1, &perKey);
        if (!symbols) return;
        std::vector<unsigned> used;
        for (CGKeyCode code = 0; code < 128; ++code)
            if (auto key = linuxKeyCode(code)) used.push_back(*key);
        for (int keyCode = minimum; keyCode <= maximum; ++keyCode) {
            const KeySym* row = symbols + std::ptrdiff_t(keyCode - minimum) * perKey;
            const bool empty = std::all_of(row, row + perKey, [](KeySym s) { return s == NoSymbol; });
            if (empty && std::ranges::find(used, unsigned(keyCode)) == used.end()) {
                spare_.push_back(unsigned(keyCode));
                borrowed_.push_back(Borrowed{unsigned(keyCode)});
            }
        }
        XFree(symbols);
    }

    std::string name_;
    Display* display_ = nullptr;
    bool tried_ = false;
    std::vector<unsigned> spare_;
    std::vector<Borrowed> borrowed_;
    std::uint64_t useCounter_ = 0;
    std::unordered_map<char32_t, Stroke> layoutKeys_;
    int openRuns_ = 0;
    std::vector<KeySym> runKeysyms_;
    double restoreAt_ = 0;
    double keymapSettledAt_ = 0;
    std::condition_variable_any restoreChanged_;
    std::jthread restorer_;
};

LiveKeyboardSystem::LiveKeyboardSystem() : LiveKeyboardSystem(std::string()) {}

LiveKeyboardSystem::LiveKeyboardSystem(std::string display)
    : connection_(std::make_shared<Connection>(std::move(display))) {}

LiveKeyboardSystem::~LiveKeyboardSystem() = default;

bool LiveKeyboardSystem::canPost() {
    std::lock_guard lock(connection_->mutex);
    return connection_->display() != nullptr;
}

std::optional<int> LiveKeyboardSystem::focusedProcess() {
    std::lock_guard lock(connection_->mutex);
    Display* display = connection_->display();
    if (!display) return std::nullopt;
    return focusedProcessOn(display);
}

void LiveKeyboardSystem::postPress(std::span<const KeyEvent> events) {
    std::lock_guard lock(connection_->mutex);
    Display* display = connection_->display();
    if (!display) return;
    using Stroke = Connection::Stroke;
    // The keys of each text first: binding a borrowed key code waits for the
    // keymap to reach the clients, and no event of the press may be out by
    // then. None for a text that cannot be typed.
    std::vector<std::optional<std::vector<Stroke>>> textStrokes(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const KeyEvent& event = events[i];
        if (event.kind != KeyEvent::Kind::text || !event.keyDown) continue;
        const auto characters = codePoints(event.units);
        if (characters.empty()) continue;
        connection_->prepareOutsideRun(event.units);
        std::vector<Stroke> strokes;
        for (char32_t character : characters) {
            auto stroke = connection_->strokeFor(character);
            if (!stroke) break;
            strokes.push_back(std::move(*stroke));
        }
        if (strokes.size() == characters.size()) textStrokes[i] = std::move(strokes);
    }
    connection_->postTogether([&] {
        // The last key of a text stays down until the text's key-up.
        std::optional<Stroke> held;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const KeyEvent& event = events[i];
            if (event.kind == KeyEvent::Kind::key) {
                const auto key = linuxKeyCode(event.keyCode);
                if (!key) continue;
                connection_->withModifiers(event.flags, *key, [&] {
                    XTestFakeKeyEvent(display, *key, event.keyDown ? True : False, CurrentTime);
                });
            } else if (!event.keyDown) {
                if (!held) continue;
                connection_->withModifiers(event.flags, 0, held->levelKeys,
                                           [&] { XTestFakeKeyEvent(display, held->keyCode, False, CurrentTime); });
                held.reset();
            } else if (const auto& strokes = textStrokes[i]) {
                // One event cannot carry several characters here: all but the
                // last are typed whole.
                for (std::size_t k = 0; k < strokes->size(); ++k) {
                    const Stroke& stroke = (*strokes)[k];
                    const bool last = k + 1 == strokes->size();
                    connection_->withModifiers(event.flags, 0, stroke.levelKeys, [&] {
                        XTestFakeKeyEvent(display, stroke.keyCode, True, CurrentTime);
                        if (!last) XTestFakeKeyEvent(display, stroke.keyCode, False, CurrentTime);
                    });
                }
                held = strokes->back();
            }
        }
    });
}

void LiveKeyboardSystem::beginTextRun(std::u16string_view text) {
    std::lock_guard lock(connection_->mutex);
    if (connection_->display()) connection_->beginRun(text);
}

void LiveKeyboardSystem::endTextRun() {
    std::lock_guard lock(connection_->mutex);
    if (connection_->display()) connection_->endRun();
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
