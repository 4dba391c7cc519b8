#pragma once

#include "AllyKit/KeyboardLayoutMap.h"
#include "Dependencies/DependencyValues.h"
#include "Keyboard/FakeKeyboardSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace navorel {

// A fake keyboard in place of the real one, and a layout map that starts
// unbuilt.
class KeyboardFixture : public ::testing::Test {
protected:
    KeyboardFixture() { KeyboardLayoutMap::shared()->invalidate(); }
    ~KeyboardFixture() override { KeyboardLayoutMap::shared()->invalidate(); }

    // A US-like layout: "a"/"A" on key 0, "1"/"!" on the main row (18) and
    // "1" again on the keypad (83), Return on 36.
    static std::shared_ptr<FakeKeyboardLayout> usLayout() {
        auto layout = std::make_shared<FakeKeyboardLayout>();
        layout->set(0, 0, u"a");
        layout->set(0, shiftModifierKeyState, u"A");
        layout->set(18, 0, u"1");
        layout->set(18, shiftModifierKeyState, u"!");
        layout->set(83, 0, u"1");
        layout->set(83, shiftModifierKeyState, u"1");
        layout->set(36, 0, u"\r");
        layout->set(36, shiftModifierKeyState, u"\r");
        return layout;
    }

    void useLayout(std::optional<std::string> id, std::shared_ptr<const KeyboardLayoutData> layout) {
        keyboard->setInputSource(KeyboardInputSource{std::move(id), std::move(layout)});
    }

    std::shared_ptr<FakeKeyboardSystem> keyboard = std::make_shared<FakeKeyboardSystem>();
    DependencyOverride<KeyboardSystemKey> override_{keyboard};
};

} // namespace navorel
