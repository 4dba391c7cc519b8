// The key actions against a real X server and a text field of the test's own
// (Qt, GTK where it is built, a visible Chromium where it is installed): what
// arrives in the field is what was
// meant, on two layouts, with and without pauses, and the modifier switches
// count only while enabled.

#include "AllyKit/Keyboard.h"
#include "AllyKit/KeyboardLayoutMap.h"
#include "BrowserHandling/TargetContext.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/ThreadExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Intents/ActionRegistry.h"
#include "Intents/IntentValue.h"
#include "KeyActions/QxNv_Release_SimulateNamedKeyPress.h"
#include "KeyActions/QxNv_Release_SimulateTyping.h"
#include "Keyboard/LiveKeyboardSystem.h"
#include "BrowserTesting/TestBrowser.h"
#include "TestSupport/XvfbServer.h"
#include "support/ChromiumTextField.h"
#include "support/TextFieldProcess.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace navorel;
using navorel::testing::ChromiumTextField;
using navorel::testing::TextField;
using navorel::testing::TextFieldProcess;
using nlohmann::json;

#ifndef NAVOREL_GTK_TEXT_FIELD
#define NAVOREL_GTK_TEXT_FIELD ""
#endif

namespace {

// The field's program as the workspace sees it running: the field holds the
// focus already, so bringing it forward changes nothing.
json runningTarget() { return IntentValueTraits<TargetContext>::encode(TargetContext("org.example.editor", "Editor")); }

class KeyActionsOnX : public ::testing::Test {
protected:
    // `toolkit` is "qt", "gtk" or "chromium".
    void startDesktop(const std::string& layout, const std::string& toolkit = "qt") {
        const std::string fieldExecutable = toolkit == "qt" ? NAVOREL_QT_TEXT_FIELD : NAVOREL_GTK_TEXT_FIELD;
        if (toolkit == "gtk" && fieldExecutable.empty()) GTEST_SKIP() << "the GTK text field is not built here";
        if (toolkit == "chromium" && !TestBrowser::chromiumExecutable())
            FAIL() << "Chromium is not installed (scripts/setup installs it)";
        auto started = XvfbServer::start();
        if (!started) FAIL() << started.error();
        server.emplace(std::move(*started));
        if (layout != "us") {
            const std::string command = "setxkbmap -display " + server->display() + " " + layout;
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        char pattern[] = "/tmp/navorel-keyactions-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        keyboard = std::make_shared<LiveKeyboardSystem>(server->display());
        keyboardOverride.emplace(keyboard);
        KeyboardLayoutMap::shared()->invalidate();
        if (toolkit == "chromium") {
            field = ChromiumTextField::start(server->display(), folder);
        } else if (auto started = TextFieldProcess::start(fieldExecutable, server->display(), folder)) {
            field = std::make_unique<TextFieldProcess>(std::move(*started));
        }
        ASSERT_TRUE(field) << "the text field did not get the focus";
        target->setProcessIdentifier(field->pid());
        workspace->addRunning(target);
        registry.add<QxNv_Release_SimulateTyping>();
        registry.add<QxNv_Release_SimulateNamedKeyPress>();
    }

    void TearDown() override {
        field.reset();
        KeyboardLayoutMap::shared()->invalidate();
        keyboardOverride.reset();
        keyboard.reset();
        // A browser that has just been stopped may still flush its profile
        // for a moment; the folder goes once nothing writes to it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ignored;
        while (!folder.empty() && std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline) {
            std::filesystem::remove_all(folder, ignored);
            if (std::filesystem::exists(folder)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void type(const std::string& text, json extra = json::object()) {
        json parameters{{"targetContext", runningTarget()}, {"characters", text}};
        parameters.update(extra);
        const auto outcome = runAction(registry, "QxNv_Release_SimulateTyping", parameters);
        ASSERT_TRUE(outcome) << toJSON(outcome.error()).dump();
    }

    void press(int keycode, json extra = json::object()) {
        json parameters{{"targetContext", runningTarget()}, {"namedKey", std::to_string(keycode)}};
        parameters.update(extra);
        const auto outcome = runAction(registry, "QxNv_Release_SimulateNamedKeyPress", parameters);
        ASSERT_TRUE(outcome) << toJSON(outcome.error()).dump();
    }

    std::optional<XvfbServer> server;
    std::filesystem::path folder;
    std::shared_ptr<LiveKeyboardSystem> keyboard;
    std::optional<DependencyOverride<KeyboardSystemKey>> keyboardOverride;
    DependencyOverride<MainExecutorKey> mainOverride{std::make_shared<ThreadExecutor>()};
    std::shared_ptr<FakeRunningApplication> target = std::make_shared<FakeRunningApplication>("org.example.editor", "Editor");
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    std::unique_ptr<TextField> field;
    ActionRegistry registry;
};

struct TypingCase {
    std::string name;
    std::string text;
};

const TypingCase typingCases[] = {
    {"ascii", "The quick brown fox jumps over the lazy dog. 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
    {"accents", "Gr\u00FC\u00DFe aus K\u00F6ln: caf\u00E9, na\u00EFve, se\u00F1or, \u00C5ngstr\u00F6m, fa\u00E7ade"},
    {"deadKeyCharacters", "Akzente: ^ \u00B4 ` ~ \u00A8 \u02C7 and \u00EA\u00E0"},
    {"cjk", "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3001\u4E2D\u6587\u8F93\u5165\u3001\uD55C\uAD6D\uC5B4"},
    {"emoji", "Gr\u00FC\u00DFe \U0001F600 \U0001F44D\U0001F3FD \U0001F1E9\U0001F1EA"},
    {"lineFeedAndTab", "first line\nsecond\tcolumn\n\tindented"},
    {"onceGarbled", "abc hello world Gr\u00FC\u00DFe \U0001F600 abc"},
    // More characters outside the layout than there are spare key codes.
    {"manyOutsideTheLayout",
     "\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D\u4E03\u516B\u4E5D\u5341\u767E\u5343\u4E07\u4E0A\u4E0B\u5DE6\u53F3\u4E2D"
     "\u5927\u5C0F\u4EBA\u53E3\u5C71\u5DDD\u65E5\u6708\u706B\u6C34\u6728\u91D1\u571F\u5929\u5730\u98CE\u96E8\u82B1"
     "\u8349\u9E1F\u9C7C\u9A6C\u725B\u7F8A"},
};

struct Desk {
    std::string toolkit;
    std::string layout;
    std::string delay;
};

class TypingIntoTextField : public KeyActionsOnX, public ::testing::WithParamInterface<Desk> {};

TEST_P(TypingIntoTextField, ArrivesExactly) {
    startDesktop(GetParam().layout, GetParam().toolkit);
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& [name, text] : typingCases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(field->clear());
        type(text, {{"keystrokeDelay", GetParam().delay}});
        EXPECT_EQ(field->waitForText(text, 30), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Desks, TypingIntoTextField,
                         ::testing::Values(Desk{"qt", "us", "0.00"}, Desk{"qt", "us", "0.01"}, Desk{"qt", "de", "0.00"},
                                           Desk{"qt", "de", "0.01"}, Desk{"gtk", "us", "0.00"},
                                           Desk{"gtk", "de", "0.01"}, Desk{"chromium", "us", "0.00"},
                                           Desk{"chromium", "de", "0.01"}),
                         [](const auto& info) {
                             return info.param.toolkit + "_" + info.param.layout +
                                    (info.param.delay == "0.00" ? "_noDelay" : "_withDelay");
                         });

class TwoThousandCharacters : public KeyActionsOnX, public ::testing::WithParamInterface<std::string> {};

TEST_P(TwoThousandCharacters, ArriveExactlyWithoutDelay) {
    startDesktop("us", GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string line = "The quick brown fox jumps over the lazy dog, Gr\u00FC\u00DFe \U0001F600 \u65E5\u672C\n";
    std::string text;
    std::size_t count = 0;
    while (count < 2000) {
        for (const std::string& character : Keyboard::characters(line)) {
            if (count == 2000) break;
            text += character;
            ++count;
        }
    }
    type(text);
    EXPECT_EQ(field->waitForText(text, 60), text);
}

INSTANTIATE_TEST_SUITE_P(Fields, TwoThousandCharacters, ::testing::Values("qt", "gtk", "chromium"),
                         [](const auto& info) { return info.param; });

TEST_F(KeyActionsOnX, BorrowedKeyCodesAreGivenBackAfterTheRun) {
    startDesktop("us");
    if (IsSkipped() || HasFatalFailure()) return;
    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_NE(display, nullptr);
    auto keymap = [display] {
        int minimum = 0, maximum = 0, perKey = 0;
        XDisplayKeycodes(display, &minimum, &maximum);
        KeySym* symbols = XGetKeyboardMapping(display, KeyCode(minimum), maximum - minimum + 1, &perKey);
        std::vector<KeySym> out(symbols, symbols + std::ptrdiff_t(maximum - minimum + 1) * perKey);
        XFree(symbols);
        return out;
    };
    const auto before = keymap();
    type("\u65E5\u672C \U0001F600");
    EXPECT_EQ(field->waitForText("\u65E5\u672C \U0001F600", 30), "\u65E5\u672C \U0001F600");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (keymap() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(keymap(), before);
    XCloseDisplay(display);
}

// Control+A selects the whole field, so the next character replaces it;
// while modifiers are disabled the switches are ignored and plain keys go.
TEST_F(KeyActionsOnX, ModifierSwitchesCountOnlyWhileEnabled) {
    startDesktop("us");
    if (IsSkipped() || HasFatalFailure()) return;
    struct Case {
        std::string name;
        std::function<void()> step;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"cmdAEnabled", [&] { type("a", {{"modifiersStatus", "enabled"}, {"modCmd", true}}); }, "X"},
        {"ctrlAEnabled", [&] { type("A", {{"modifiersStatus", "enabled"}, {"modCtrl", true}}); }, "X"},
        {"cmdADisabled", [&] { type("a", {{"modCmd", true}}); }, "hello worldaX"},
        {"shiftHomeEnabled", [&] { press(115, {{"modifiersStatus", "enabled"}, {"modShift", true}}); }, "X"},
        {"shiftHomeDisabled", [&] { press(115, {{"modShift", true}}); }, "Xhello world"},
    };
    for (const auto& [name, step, expected] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(field->clear());
        type("hello world");
        ASSERT_EQ(field->waitForText("hello world", 30), "hello world");
        step();
        type("X");
        EXPECT_EQ(field->waitForText(expected, 30), expected);
    }
}

} // namespace
