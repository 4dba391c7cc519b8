/*
 * Tests how Keyboard turns key codes, modifier switches and text into posted events, through the
 * fake keyboard system from KeyboardFixture, which records each event as a string such as "down 36
 * 0x100000" or "text-down 61 0x0". Text events show their UTF-16 units in hex, and flags show as
 * hex masks. setEventFilter makes chosen posts fail, useLayout installs a layout that
 * typeCharacterWithModifiers looks keys up in, and clear() empties the record between cases.
 */
#include "AllyKit/Keyboard.h"

#include "support/KeyboardFixture.h"

#include <gmock/gmock.h>

using namespace navorel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using KeyboardTest = KeyboardFixture;

// Each switch has its own bit, so a combination is their OR: Command 0x100000 with Shift 0x20000
// gives 0x120000, and all five give 0x9E0000.
TEST_F(KeyboardTest, ModifierFlagsAreTheMasksOfTheSwitchesThatAreOn) {
    struct Case {
        bool cmd, ctrl, fn, opt, shift;
        CGEventFlags flags;
    };
    const Case cases[] = {
        {false, false, false, false, false, 0},
        {true, false, false, false, false, 0x100000},
        {false, true, false, false, false, 0x40000},
        {false, false, true, false, false, 0x800000},
        {false, false, false, true, false, 0x80000},
        {false, false, false, false, true, 0x20000},
        {true, false, false, false, true, 0x120000},
        {true, true, true, true, true, 0x9E0000},
    };
    for (const auto& c : cases) {
        // On failure the five switches print as a row of 0 and 1 digits.
        EXPECT_EQ(Keyboard::modifierFlags(c.cmd, c.ctrl, c.fn, c.opt, c.shift), c.flags)
            << c.cmd << c.ctrl << c.fn << c.opt << c.shift;
    }
}

TEST_F(KeyboardTest, PressKeyPostsDownThenUpWithTheSameFlags) {
    Keyboard::pressKey(36, kCGEventFlagMaskCommand);
    EXPECT_THAT(keyboard->descriptions(), ElementsAre("down 36 0x100000", "up 36 0x100000"));
}

TEST_F(KeyboardTest, AFailedKeyDownStillGetsItsKeyUp) {
    // The filter makes every key-down fail while key-ups still post, so a key is never left held
    // down.
    keyboard->setEventFilter([](const FakeKeyboardSystem::Posted& event) { return !event.keyDown; });
    Keyboard::pressKey(53, 0);
    EXPECT_THAT(keyboard->descriptions(), ElementsAre("up 53 0x0"));
}

// Keys go down in the order given and come up in reverse, all with the same flags; an empty list
// posts nothing.
TEST_F(KeyboardTest, PressKeysReleasesInReverseOrder) {
    Keyboard::pressKeys({55, 0}, kCGEventFlagMaskShift);
    EXPECT_THAT(keyboard->descriptions(),
                ElementsAre("down 55 0x20000", "down 0 0x20000", "up 0 0x20000", "up 55 0x20000"));
    keyboard->clear();
    Keyboard::pressKeys({}, kCGEventFlagMaskShift);
    EXPECT_THAT(keyboard->descriptions(), IsEmpty());
}

TEST_F(KeyboardTest, TypeCharacterCarriesEveryUnitOfTheCharacter) {
    struct Case {
        std::string character;
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"a", {"text-down 61 0x40000", "text-up 61 0x40000"}},
        // Outside the Basic Multilingual Plane: both surrogates in each event.
        {"\U0001F600", {"text-down d83d de00 0x40000", "text-up d83d de00 0x40000"}},
        // A base letter with a combining mark travels as one character.
        {"e\u0301", {"text-down 65 301 0x40000", "text-up 65 301 0x40000"}},
    };
    for (const auto& c : cases) {
        keyboard->clear();
        Keyboard::typeCharacter(c.character, kCGEventFlagMaskControl);
        EXPECT_EQ(keyboard->descriptions(), c.posted) << c.character;
    }
}

// A key's down and up, with their modifiers, go out as one press, with
// nothing between them: a key held down past the server's repeat delay would
// be typed again.
TEST_F(KeyboardTest, EachKeyAndCharacterIsOnePress) {
    // The layout maps "a" to key 0; "é" has no key, so it goes as text and the call returns false.
    useLayout("us", usLayout());
    Keyboard::pressKey(49, kCGEventFlagMaskShift);
    Keyboard::pressKeys({55, 0}, 0);
    Keyboard::typeText("b\n", kCGEventFlagMaskControl, 0.1);
    EXPECT_TRUE(Keyboard::typeCharacterWithModifiers("a", kCGEventFlagMaskCommand));
    EXPECT_FALSE(Keyboard::typeCharacterWithModifiers("\u00E9", kCGEventFlagMaskCommand));
    using Press = std::vector<std::string>;
    EXPECT_THAT(keyboard->presses(),
                ElementsAre(Press{"down 49 0x20000", "up 49 0x20000"},
                            Press{"down 55 0x0", "down 0 0x0", "up 0 0x0", "up 55 0x0"},
                            Press{"text-down 62 0x40000", "text-up 62 0x40000"},
                            Press{"down 36 0x40000", "up 36 0x40000"}, Press{"down 0 0x100000", "up 0 0x100000"},
                            Press{"text-down e9 0x100000", "text-up e9 0x100000"}));
}

// Unlike pressKey, a character whose text key-down fails posts no key-up either.
TEST_F(KeyboardTest, TypeCharacterPostsNothingWhenTheKeyDownCannotBeMade) {
    keyboard->setEventFilter([](const FakeKeyboardSystem::Posted& event) { return !event.keyDown; });
    Keyboard::typeCharacter("a", 0);
    EXPECT_THAT(keyboard->descriptions(), IsEmpty());
}

TEST_F(KeyboardTest, TypeTextPausesAfterEveryCharacter) {
    // The pause follows every character, the last one included, and "\n" alone goes as key 36.
    Keyboard::typeText("a\nb", 0, 0.1);
    EXPECT_THAT(keyboard->descriptions(),
                ElementsAre("text-down 61 0x0", "text-up 61 0x0", "pause 0.1", "down 36 0x0", "up 36 0x0",
                            "pause 0.1", "text-down 62 0x0", "text-up 62 0x0", "pause 0.1"));
}

// A character the display has no key for is left out; the text goes on.
TEST_F(KeyboardTest, TypeTextGoesOnPastACharacterThatCannotBeTyped) {
    // Only the "b" events fail, so "b" posts nothing but its pause still comes, giving two pauses
    // in a row.
    keyboard->setEventFilter([](const FakeKeyboardSystem::Posted& event) { return event.units != u"b"; });
    Keyboard::typeText("abc", 0, 0.1);
    EXPECT_THAT(keyboard->descriptions(),
                ElementsAre("text-down 61 0x0", "text-up 61 0x0", "pause 0.1", "pause 0.1",
                            "text-down 63 0x0", "text-up 63 0x0", "pause 0.1"));
}

TEST_F(KeyboardTest, TypeTextTypesTabAsTheTabKeyAndCarriageReturnLineFeedAsText) {
    useLayout("us", usLayout());
    // Tab goes as key 48, while the "\r\n" pair goes as one text event holding units d and a, each
    // carrying the Shift flag.
    Keyboard::typeText("\t\r\n", kCGEventFlagMaskShift, 0);
    EXPECT_THAT(keyboard->descriptions(), ElementsAre("down 48 0x20000", "up 48 0x20000", "text-down d a 0x20000",
                                                      "text-up d a 0x20000"));
}

TEST_F(KeyboardTest, TypeTextWithoutDelayOrTextDoesNotPause) {
    Keyboard::typeText("ab", 0, 0);
    Keyboard::typeText("", 0, 0.5);
    Keyboard::typeText("c", 0, -1);
    // A zero delay, empty text or negative delay adds no pause, leaving 4 events for "ab" and 2
    // for "c".
    for (const auto& event : keyboard->posted()) EXPECT_NE(event.kind, FakeKeyboardSystem::Posted::Kind::pause);
    EXPECT_EQ(keyboard->posted().size(), 6u);
}

// "A" maps to the same key as "a", and no Shift is added: the event carries Command only.
TEST_F(KeyboardTest, TypeCharacterWithModifiersPressesTheLayoutsKeyWithTheCallersFlagsOnly) {
    useLayout("us", usLayout());
    // "A" needs Shift on this layout, but only the caller's flags go along.
    EXPECT_TRUE(Keyboard::typeCharacterWithModifiers("A", kCGEventFlagMaskCommand));
    EXPECT_THAT(keyboard->descriptions(), ElementsAre("down 0 0x100000", "up 0 0x100000"));
}

TEST_F(KeyboardTest, TypeCharacterWithModifiersFallsBackToTextForCharactersWithoutAKey) {
    useLayout("us", usLayout());
    // The emoji has no key on the layout, so it goes as text with the caller's flags and the call
    // returns false.
    EXPECT_FALSE(Keyboard::typeCharacterWithModifiers("\U0001F600", kCGEventFlagMaskCommand));
    EXPECT_THAT(keyboard->descriptions(),
                ElementsAre("text-down d83d de00 0x100000", "text-up d83d de00 0x100000"));
}

} // namespace
