#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <memory>
#include <string>

namespace navorel {

// Keyboard events through the X server's XTest extension, layouts from its
// XKB keymap. Command is pressed as Control, Option as Alt. Connects to $DISPLAY (or `display`) on first use; without an
// X server no event can be made and there is no input source.
class LiveKeyboardSystem : public KeyboardSystem {
public:
    LiveKeyboardSystem();
    explicit LiveKeyboardSystem(std::string display);
    ~LiveKeyboardSystem() override;

    // Connects on first use: true when the display opened and has the
    // extensions that posting needs (XTest, XKB).
    bool canPost() override;
    // The X server's input focus decides where XTest events go; it often
    // lies on a child of a program's top-level window.
    std::optional<int> focusedProcess() override;
    // The press goes to the server in one request buffer, with the
    // keyboard's key repeat off while its keys go.
    void postPress(std::span<const KeyEvent> events) override;
    void pause(double seconds, std::stop_token stop = {}) override;
    std::optional<KeyboardInputSource> currentKeyboardInputSource() override;
    // Characters that the layout has are typed with their own key and level
    // (Shift, AltGr); the others go through spare key codes, bound for the
    // run in one keymap change and given back a little after it.
    void beginTextRun(std::u16string_view text) override;
    void endTextRun() override;

    class Connection;

private:
    std::shared_ptr<Connection> connection_;
};

} // namespace navorel
