#include "AllyKit/Keyboard.h"
#include "AllyKit/KeyboardLayoutMap.h"
#include "Dependencies/DependencyValues.h"
#include "Keyboard/LiveKeyboardSystem.h"
#include "support/KeyRecorder.h"
#include "TestSupport/XvfbServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>

using namespace navorel;

namespace {

// A private X server with a focused window that records what arrives, and
// the keyboard layer posting to that server.
class LiveKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = XvfbServer::start();
        if (!started) FAIL() << started.error();
        server.emplace(std::move(*started));
        recorder = std::make_unique<KeyRecorder>(server->display());
        ASSERT_TRUE(recorder->isReady());
        system = std::make_shared<LiveKeyboardSystem>(server->display());
        override_ = std::make_unique<DependencyOverride<KeyboardSystemKey>>(system);
        KeyboardLayoutMap::shared()->invalidate();
    }

    void TearDown() override {
        KeyboardLayoutMap::shared()->invalidate();
        override_.reset();
        system.reset();
        recorder.reset();
    }

    static std::vector<std::pair<unsigned long, unsigned>> pressed(const std::vector<KeyRecorder::Press>& presses) {
        std::vector<std::pair<unsigned long, unsigned>> out;
        for (const auto& press : presses) out.emplace_back(press.keysym, press.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask));
        return out;
    }

    std::optional<XvfbServer> server;
    std::unique_ptr<KeyRecorder> recorder;
    std::shared_ptr<LiveKeyboardSystem> system;
    std::unique_ptr<DependencyOverride<KeyboardSystemKey>> override_;
};

TEST_F(LiveKeyboard, KeysArriveWithTheirModifiers) {
    Keyboard::pressKey(0, 0);
    Keyboard::pressKey(0, Keyboard::modifierFlags(false, false, false, false, true));
    Keyboard::pressKey(12, Keyboard::modifierFlags(true, false, false, false, false));
    Keyboard::pressKey(8, Keyboard::modifierFlags(false, true, false, true, false));
    Keyboard::pressKey(36, 0);
    Keyboard::pressKey(122, 0);
    const std::vector<std::pair<unsigned long, unsigned>> expected{
        {XK_a, 0}, {XK_A, ShiftMask}, {XK_q, ControlMask}, {XK_c, ControlMask | Mod1Mask}, {XK_Return, 0}, {XK_F1, 0}};
    EXPECT_EQ(pressed(recorder->presses(expected.size())), expected);
}

TEST_F(LiveKeyboard, TypedTextArrivesAsItsCharacters) {
    Keyboard::typeText("H\u00E9\U0001F600\n\t", 0, 0);
    // Which level of which key typed them does not matter, only what arrives.
    const std::vector<unsigned long> expected{XK_H, XK_eacute, 0x100'0000 + 0x1F600, XK_Return, XK_Tab};
    std::vector<unsigned long> arrived;
    for (const auto& press : recorder->presses(expected.size())) arrived.push_back(press.keysym);
    EXPECT_EQ(arrived, expected);
}

TEST_F(LiveKeyboard, LayoutMapFollowsTheServersLayout) {
    auto& map = *KeyboardLayoutMap::shared();
    EXPECT_EQ(map.keycode("a"), 0);
    EXPECT_EQ(map.keycode("A"), 0);
    EXPECT_EQ(map.keycode("!"), 18);
    EXPECT_EQ(map.keycode("1"), 18);
    // Return and the keypad's Enter both type a carriage return: the higher key wins.
    EXPECT_EQ(map.keycode("\r"), 76);
    EXPECT_EQ(map.keycode("z"), 6);
    EXPECT_EQ(map.keycode("\u00E9"), std::nullopt);

    const std::string command = "setxkbmap -display " + server->display() + " de";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The German layout swaps Y and Z and has a key of its own for "ß".
    EXPECT_EQ(map.keycode("z"), 16);
    EXPECT_EQ(map.keycode("y"), 6);
    EXPECT_EQ(map.keycode("\u00DF"), 27);

    EXPECT_TRUE(Keyboard::typeCharacterWithModifiers("z", 0));
    // "€" needs AltGr here, which the table does not read: it goes as text.
    EXPECT_FALSE(Keyboard::typeCharacterWithModifiers("\u20AC", 0));
    const std::vector<std::pair<unsigned long, unsigned>> expected{{XK_z, 0}, {XK_EuroSign, 0}};
    EXPECT_EQ(pressed(recorder->presses(expected.size())), expected);
}

} // namespace
