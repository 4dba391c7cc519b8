#include "AllyKit/KeyboardLayoutMap.h"

#include "support/KeyboardFixture.h"

using namespace navorel;

namespace {

using KeyboardLayoutMapTest = KeyboardFixture;

std::optional<CGKeyCode> keycode(std::string_view character) {
    return KeyboardLayoutMap::shared()->keycode(character);
}

TEST_F(KeyboardLayoutMapTest, PicksTheKeyThatTypesTheCharacter) {
    auto layout = usLayout();
    layout->set(20, shiftModifierKeyState, u"#");
    layout->set(30, shiftModifierKeyState, u"#");
    layout->set(5, shiftModifierKeyState, u"=");
    layout->set(24, 0, u"=");
    layout->set(3, 0, u"-");
    layout->set(40, shiftModifierKeyState, u"-");
    layout->set(41, 0, u"\u00E9");
    layout->set(42, 0, u"xy");
    layout->set(43, 0, u"");
    layout->set(128, 0, u"z");
    useLayout("us", layout);

    struct Case {
        std::string character;
        std::optional<CGKeyCode> key;
    };
    const Case cases[] = {
        {"a", 0},
        {"A", 0},                   // only with Shift: still the key
        {"1", 83},                  // unshifted on two keys: the higher one
        {"!", 18},
        {"#", 20},                  // shifted on two keys: the lower one
        {"=", 24},                  // unshifted beats an earlier shifted key
        {"-", 3},                   // a later shifted key does not replace it
        {"\r", 36},                 // control characters are characters too
        {"e\u0301", 41},            // canonically equal to the key's "é"
        {"x", 42},                  // a key typing more keeps its first character
        {"y", std::nullopt},
        {"z", std::nullopt},        // keys from 128 up are never read
        {"\U0001F600", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keycode(c.character), c.key) << c.character;
}

TEST_F(KeyboardLayoutMapTest, RebuildsOnlyWhenTheInputSourceChanges) {
    auto us = usLayout();
    useLayout("us", us);
    EXPECT_EQ(keycode("a"), 0);
    const int firstBuild = us->translations();
    EXPECT_EQ(firstBuild, 256);
    EXPECT_EQ(keycode("1"), 83);
    EXPECT_EQ(us->translations(), firstBuild);

    auto french = std::make_shared<FakeKeyboardLayout>();
    french->set(12, 0, u"a");
    useLayout("fr", french);
    EXPECT_EQ(keycode("a"), 12);
    EXPECT_EQ(keycode("1"), std::nullopt);
}

TEST_F(KeyboardLayoutMapTest, InvalidateForgetsTheTable) {
    auto us = usLayout();
    useLayout("us", us);
    EXPECT_EQ(keycode("a"), 0);
    KeyboardLayoutMap::shared()->invalidate();
    EXPECT_EQ(keycode("a"), 0);
    EXPECT_EQ(us->translations(), 512);
}

TEST_F(KeyboardLayoutMapTest, AnInputSourceWithoutLayoutDataKeepsAnEmptyTable) {
    useLayout("emoji", nullptr);
    EXPECT_EQ(keycode("a"), std::nullopt);
    EXPECT_FALSE(Keyboard::typeCharacterWithModifiers("a", 0));
    // The same identifier with a layout now is not looked at again until
    // the source changes or the table is invalidated.
    useLayout("emoji", usLayout());
    EXPECT_EQ(keycode("a"), std::nullopt);
    KeyboardLayoutMap::shared()->invalidate();
    EXPECT_EQ(keycode("a"), 0);
}

TEST_F(KeyboardLayoutMapTest, ASourceWithoutIdentifierIsBuiltOnlyAfterAnotherSource) {
    // Unbuilt and no identifier: nothing to build.
    useLayout(std::nullopt, usLayout());
    EXPECT_EQ(keycode("a"), std::nullopt);
    useLayout("us", usLayout());
    EXPECT_EQ(keycode("a"), 0);
    auto other = std::make_shared<FakeKeyboardLayout>();
    other->set(7, 0, u"a");
    useLayout(std::nullopt, other);
    EXPECT_EQ(keycode("a"), 7);
}

TEST_F(KeyboardLayoutMapTest, NoInputSourceAtAllMeansNoKeys) {
    keyboard->setInputSource(std::nullopt);
    EXPECT_EQ(keycode("a"), std::nullopt);
}

} // namespace
