// Keys go to the program the action names, not to the one that was in front:
// through the front end and the application it launches, on a desktop of the
// test's own whose window manager moves the focus a little after it was
// asked to.

#include "support/FrontEndDesktop.h"
#include "support/TextFieldProcess.h"
#include "TestSupport/Eventually.h"
#include "WindowSystem/LiveWindowSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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

bool managesWindowOf(int pid) {
    const auto windows = LiveWindowSystem().clientWindows();
    return std::ranges::any_of(windows, [pid](const ClientWindow& window) { return window.pid == pid; });
}

class KeysReachTheNamedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        desktop = FrontEndDesktop::start(NAVOREL_TEST_TOOL, true, &why);
        if (!desktop) FAIL() << why;
    }

    // Installs a copy of the text field fixture as `identifier` and starts it.
    std::optional<TextFieldProcess> startField(const std::string& identifier, const std::string& name,
                                               const std::string& fixture, const std::vector<std::string>& options = {}) {
        const auto program = desktop->ownCopy(fixture, identifier);
        desktop->install(identifier + ".desktop",
                         "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program.string() + "\n");
        return TextFieldProcess::start(program.string(), desktop->session().display(), desktop->folder(), options);
    }

    std::string typing(const std::string& identifier, const std::string& text) {
        return desktop->outcome("QxNv_Release_SimulateTyping", {{"targetContext", identifier}, {"characters", text}});
    }
    std::string pressingReturn(const std::string& identifier) {
        return desktop->outcome("QxNv_Release_SimulateNamedKeyPress", {{"targetContext", identifier}, {"namedKey", "36"}});
    }

    std::unique_ptr<FrontEndDesktop> desktop;
};

TEST_F(KeysReachTheNamedProgram, WhileTheOtherOneIsInFront) {
    // Two toolkits: GTK focuses a child of its top-level window, Qt the window itself.
    const std::string leftFixture = *NAVOREL_GTK_TEXT_FIELD ? NAVOREL_GTK_TEXT_FIELD : NAVOREL_QT_TEXT_FIELD;
    const std::array<std::string, 2> identifiers{"org.navorel.leftfield", "org.navorel.rightfield"};
    std::array<std::optional<TextFieldProcess>, 2> fields{
        startField(identifiers[0], "Left Field", leftFixture),
        startField(identifiers[1], "Right Field", NAVOREL_QT_TEXT_FIELD),
    };
    ASSERT_TRUE(fields[0] && fields[1]) << "a text field did not get the focus";
    std::array<std::string, 2> expected;

    // The field started last is in front; each round names the other one,
    // which the round before left in front.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int aimed = round % 2;
        const int other = 1 - aimed;
        ASSERT_TRUE(eventually([&] { return processInFront() == fields[other]->pid(); })) << "the other field is not in front";
        if (round / 2 % 2 == 0) {
            const std::string text = "r" + std::to_string(round) + " ";
            ASSERT_EQ(typing(identifiers[aimed], text), "nothing");
            expected[aimed] += text;
        } else {
            ASSERT_EQ(pressingReturn(identifiers[aimed]), "nothing");
            expected[aimed] += "\n";
        }
        ASSERT_EQ(fields[aimed]->waitForText(expected[aimed], 30), expected[aimed]);
        ASSERT_EQ(fields[other]->text(), expected[other]);
    }
}

// A program none of whose windows takes the focus gets the error, naming
// it, and no key goes anywhere: not to the field in front either.
TEST_F(KeysReachTheNamedProgram, NotAtAllWhenNoWindowOfItTakesTheFocus) {
    if (!*NAVOREL_GTK_TEXT_FIELD) GTEST_SKIP() << "the GTK text field is not built here";
    auto refusing = startField("org.navorel.refusingfield", "Refusing Field", NAVOREL_GTK_TEXT_FIELD, {"--refuse-focus"});
    ASSERT_TRUE(refusing) << "the refusing field never showed";
    ASSERT_TRUE(eventually([&] { return managesWindowOf(refusing->pid()); }));
    const auto sleeper = desktop->ownCopy("/bin/sleep", "sleeper");
    desktop->install("org.navorel.sleeper.desktop",
                     "[Desktop Entry]\nType=Application\nName=Sleeper\nExec=" + sleeper.string() + " 600\n");
    const auto windowless = desktop->launch({sleeper.string(), "600"});
    ASSERT_TRUE(windowless);
    auto field = startField("org.navorel.frontfield", "Front Field", NAVOREL_QT_TEXT_FIELD);
    ASSERT_TRUE(field) << "the text field did not get the focus";

    const std::string why = " couldn't be activated: none of its windows took the keyboard focus, so no key was sent";
    for (const auto& [identifier, name] : {std::pair<std::string, std::string>{"org.navorel.refusingfield", "Refusing Field"},
                                           {"org.navorel.sleeper", "Sleeper"}}) {
        SCOPED_TRACE(identifier);
        const std::string error = "AllyError.appCouldNotBeActivated: " + name + " (" + identifier + ")" + why;
        EXPECT_EQ(typing(identifier, "abc"), error);
        EXPECT_EQ(pressingReturn(identifier), error);
    }
    // Whatever had arrived would come before this.
    ASSERT_EQ(typing("org.navorel.frontfield", "!"), "nothing");
    EXPECT_EQ(field->waitForText("!", 30), "!");
    EXPECT_EQ(refusing->text(), "");
}

} // namespace
