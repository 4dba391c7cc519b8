#pragma once

#include "Keyboard/KeyboardSystem.h"

#include <memory>
#include <string>

namespace navorel {

// Keyboard events through the X server's XTest extension, layouts from its
// XKB keymap. Connects to $DISPLAY (or `display`) on first use; without an
// X server no event can be made and there is no input source.
class LiveKeyboardSystem : public KeyboardSystem {
public:
    LiveKeyboardSystem();
    explicit LiveKeyboardSystem(std::string display);
    ~LiveKeyboardSystem() override;

    bool postKeyEvent(CGKeyCode keyCode, bool keyDown, CGEventFlags flags) override;
    bool postTextEvent(std::u16string_view units, bool keyDown, CGEventFlags flags) override;
    void pause(double seconds, std::stop_token stop = {}) override;
    std::optional<KeyboardInputSource> currentKeyboardInputSource() override;

    class Connection;

private:
    std::shared_ptr<Connection> connection_;
};

} // namespace navorel
