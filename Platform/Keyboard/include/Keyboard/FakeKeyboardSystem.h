#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace navorel {

// A layout given as a table: (key code, modifier state) -> typed units.
// Keys missing from the table fail to translate.
class FakeKeyboardLayout : public KeyboardLayoutData {
public:
    FakeKeyboardLayout() = default;
    explicit FakeKeyboardLayout(std::map<std::pair<CGKeyCode, std::uint32_t>, std::u16string> keys)
        : keys_(std::move(keys)) {}

    void set(CGKeyCode keyCode, std::uint32_t modifierKeyState, std::u16string units) {
        keys_[{keyCode, modifierKeyState}] = std::move(units);
    }
    std::optional<std::u16string> translate(CGKeyCode keyCode, std::uint32_t modifierKeyState) const override;

    // How many translations were asked for.
    int translations() const;

private:
    std::map<std::pair<CGKeyCode, std::uint32_t>, std::u16string> keys_;
    mutable std::mutex mutex_;
    mutable int translations_ = 0;
};

// Records what was posted and paced, in order, and answers a settable input
// source.
class FakeKeyboardSystem : public KeyboardSystem {
public:
    struct Posted {
        enum class Kind { key, text, pause };
        Kind kind;
        bool keyDown = false;
        CGKeyCode keyCode = 0;
        std::u16string units;
        CGEventFlags flags = 0;
        double seconds = 0;
        // Which press posted it, counted from 1 (0 for a pause).
        std::size_t press = 0;

        // "down 55 0x100000", "text-up 61 0x0" (units in hex), "pause 0.001"
        std::string description() const;
        friend bool operator==(const Posted&, const Posted&) = default;
    };

    bool canPost() override;
    std::optional<int> focusedProcess() override;
    void postPress(std::span<const KeyEvent> events) override;
    void pause(double seconds, std::stop_token stop = {}) override;
    std::optional<KeyboardInputSource> currentKeyboardInputSource() override;
    void beginTextRun(std::u16string_view text) override;
    void endTextRun() override;

    // The texts of the runs begun so far, and how many are still open.
    std::vector<std::u16string> textRuns() const;
    int openTextRuns() const;

    void setInputSource(std::optional<KeyboardInputSource> source);
    // What `canPost` answers (true until set); events are recorded either
    // way, so a caller that posts without asking shows in what was posted.
    void setCanPost(bool canPost);
    // Decides which events can be made (all, when unset); a refused event is
    // not recorded.
    void setEventFilter(std::function<bool(const Posted&)> canCreate);
    // What `focusedProcess` answers, asked anew on every call (no process
    // until set).
    void setFocus(std::function<std::optional<int>()> focusedProcess);

    std::vector<Posted> posted() const;
    std::vector<std::string> descriptions() const;
    // The descriptions of the events of each press, press by press.
    std::vector<std::vector<std::string>> presses() const;
    void clear();

private:
    bool record(Posted event);

    mutable std::mutex mutex_;
    std::vector<Posted> posted_;
    std::size_t presses_ = 0;
    std::optional<KeyboardInputSource> source_;
    std::vector<std::u16string> textRuns_;
    int openTextRuns_ = 0;
    std::function<bool(const Posted&)> canCreate_;
    std::function<std::optional<int>()> focus_;
    bool canPost_ = true;
};

} // namespace navorel
