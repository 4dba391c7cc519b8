// Every key a key action sends arrives once, in the program it names: with
// the X server's key repeat at its shortest, and with two workflows typing
// into two programs at the same time. Through the front end and the
// application it launches, on a desktop of the test's own with a window
// manager.

#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace navorel;
using navorel::testing::eventually;
using navorel::testing::FrontEndDesktop;
using navorel::testing::processInFront;
using navorel::testing::TextFieldProcess;
using nlohmann::json;

#ifndef NAVOREL_GTK_TEXT_FIELD
#define NAVOREL_GTK_TEXT_FIELD ""
#endif

namespace {

// The GTK field where it is built (the toolkit the repeat doubled keys in),
// else the Qt one.
const std::string gtkOrQtField = *NAVOREL_GTK_TEXT_FIELD ? NAVOREL_GTK_TEXT_FIELD : NAVOREL_QT_TEXT_FIELD;

class KeysArriveOnce : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
    }

    // Installs a copy of the text field fixture as `identifier` and starts it.
    std::optional<TextFieldProcess> startField(const std::string& identifier, const std::string& name,
                                               const std::string& fixture) {
        const auto program = desktop->ownCopy(fixture, identifier);
        desktop->install(identifier + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program.string() + "\n");
        return TextFieldProcess::start(program.string(), desktop->session().display(), desktop->folder());
    }

    static json typing(const std::string& identifier, const std::string& text) {
        return {{"targetContext", identifier}, {"characters", text}};
    }

    std::unique_ptr<FrontEndDesktop> desktop;
};

// The repeat delay at a millisecond: a key whose release came a round trip
// after its press was typed twice.
TEST_F(KeysArriveOnce, WithTheKeyRepeatAtItsShortest) {
    Display* display = XOpenDisplay(desktop->session().display().c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 1, 25));
    XSync(display, False);
    auto field = startField("org.navorel.repeatfield", "Repeat Field", gtkOrQtField);
    ASSERT_TRUE(field) << "the text field did not get the focus";

    // Runs of one letter, capitals (with Shift), characters the layout lacks
    // (on borrowed key codes) and Return.
    const std::string text =
        "aabbccddeeffgghh The quick brown fox jumps over the lazy dog 0123456789 \u00E9\u00E8\u00E7 "
        "ZZYYXX\nmmnnoopp !?#%& LLLKKKJJJ end";
    ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", typing("org.navorel.repeatfield", text)), "nothing");
    std::string expected = text;
    ASSERT_EQ(field->waitForText(expected, 30), expected);

    for (int press = 0; press < 8; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateNamedKeyPress",
                                   {{"targetContext", "org.navorel.repeatfield"}, {"namedKey", "49"}}),
                  "nothing");
        expected += " ";
        ASSERT_EQ(field->waitForText(expected, 30), expected);
    }
    // A doubled key would come a moment after the one awaited.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(field->text(), expected);

    // The keyboard keeps its repeat, as it was.
    unsigned delay = 0, interval = 0;
    ASSERT_TRUE(XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval));
    EXPECT_EQ(delay, 1u);
    XkbDescPtr controls = XkbAllocKeyboard();
    ASSERT_NE(controls, nullptr);
    controls->device_spec = XkbUseCoreKbd;
    ASSERT_EQ(XkbGetControls(display, XkbControlsEnabledMask, controls), Success);
    EXPECT_TRUE(controls->ctrls->enabled_ctrls & XkbRepeatKeysMask);
    XkbFreeKeyboard(controls, 0, True);
    XCloseDisplay(display);
}

// Two workflows type into two programs at once, neither of them in front:
// each brings its program forward and types into it while the other waits.
TEST_F(KeysArriveOnce, InTheirOwnProgramWhenTwoTypeAtOnce) {
    const std::array<std::string, 2> identifiers{"org.navorel.leftfield", "org.navorel.rightfield"};
    std::array<std::optional<TextFieldProcess>, 2> fields{
        startField(identifiers[0], "Left Field", gtkOrQtField),
        startField(identifiers[1], "Right Field", NAVOREL_QT_TEXT_FIELD),
    };
    ASSERT_TRUE(fields[0] && fields[1]) << "a text field did not get the focus";
    auto front = startField("org.navorel.frontfield", "Front Field", NAVOREL_QT_TEXT_FIELD);
    ASSERT_TRUE(front) << "the front field did not get the focus";
    const std::array<std::string, 2> texts{"abcdefghijklmnopqrstuvwxyz", "0123456789ABCDEFGHIJKLMNOP"};
    std::array<std::string, 2> expected;
    std::string expectedInFront;

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(eventually([&] { return processInFront() == front->pid(); })) << "the front field is not in front";
        std::array<ProgramRun, 2> runs;
        {
            std::array<std::jthread, 2> workflows;
            for (int i = 0; i < 2; ++i)
                workflows[i] = std::jthread(
                    [&, i] { runs[i] = desktop->run("QxNv_Release_SimulateTyping", typing(identifiers[i], texts[i])); });
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(FrontEndDesktop::outcomeOf(runs[i]), "nothing") << identifiers[i];
            expected[i] += texts[i];
        }
        for (int i = 0; i < 2; ++i) ASSERT_EQ(fields[i]->waitForText(expected[i], 30), expected[i]) << identifiers[i];
        EXPECT_EQ(front->text(), expectedInFront);

        // The front field back in front for the next round, by a key action too.
        ASSERT_EQ(desktop->outcome("QxNv_Release_SimulateTyping", typing("org.navorel.frontfield", ".")), "nothing");
        expectedInFront += ".";
        ASSERT_EQ(front->waitForText(expectedInFront, 30), expectedInFront);
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fields[i]->text(), expected[i]) << identifiers[i];
}

} // namespace
