// The two key actions against a recording keyboard: which events go out,
// with which flags, and when the user is asked first. The front end's part
// in asking is tested with the front end.

#include "Accessibility/FakeAccessibility.h"
#include "BrowserHandling/TaskWait.h"
#include "Concurrency/ContinuousClock.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/ThreadExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Intents/ActionRegistry.h"
#include "Intents/IntentValue.h"
#include "KeyActions/QxNv_Release_SimulateNamedKeyPress.h"
#include "KeyActions/QxNv_Release_SimulateTyping.h"
#include "Keyboard/FakeKeyboardSystem.h"
#include "TabActions/BrowserActionFrame.h"
#include "support/KeyActionsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace navorel;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using KeyActions = navorel::testing::KeyActionsFixture;

TEST_F(KeyActions, NamedKeyGoesWithTheSwitchesOnlyWhileModifiersAreEnabled) {
    struct Case {
        json parameters;
        std::string flags;
    };
    const Case cases[] = {
        {json::object(), "0x0"},
        {{{"modShift", true}}, "0x0"},
        {{{"modifiersStatus", "disabled"}, {"modCmd", true}, {"modFn", true}}, "0x0"},
        {{{"modifiersStatus", "enabled"}}, "0x0"},
        {{{"modifiersStatus", "enabled"}, {"modShift", true}}, "0x20000"},
        {{{"modifiersStatus", "enabled"},
          {"modCmd", true},
          {"modCtrl", true},
          {"modFn", true},
          {"modOpt", true},
          {"modShift", true}},
         "0x9e0000"},
    };
    for (const auto& [given, flags] : cases) {
        SCOPED_TRACE(given.dump());
        keyboard->clear();
        json parameters = given;
        parameters["targetContext"] = runningTarget();
        parameters["namedKey"] = "36";
        ASSERT_TRUE(runAction(registry, "QxNv_Release_SimulateNamedKeyPress", parameters));
        EXPECT_THAT(keyboard->descriptions(), ElementsAre("down 36 " + flags, "up 36 " + flags));
    }
    EXPECT_THAT(pauses, IsEmpty());

    ASSERT_TRUE(runAction(registry, "QxNv_Release_SimulateNamedKeyPress",
                          {{"targetContext", runningTarget()}, {"namedKey", "53"}, {"delayAfterKeystroke", "4.0"}}));
    EXPECT_THAT(pauses, ElementsAre(4.0));
}

// No key goes out without a target that can be had: a browser that is not
// installed is not started for them (nor opened from a desktop entry), and
// the frontmost application must be a browser.
TEST_F(KeyActions, KeysGoOnlyToARunningTarget) {
    struct Case {
        json target;
        std::string code;
    };
    const Case cases[] = {
        {absentBrowser(), "appCouldNotBeActivated"},
        {IntentValueTraits<TargetContext>::encode(TargetContext::focussed()), "frontAppIsNotABrowser"},
    };
    for (const auto& [target, code] : cases) {
        for (const auto& [action, parameters] :
             {std::pair<std::string, json>{"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}}},
              std::pair<std::string, json>{"QxNv_Release_SimulateTyping", {{"characters", "abc"}}}}) {
            SCOPED_TRACE(action + " " + code);
            json given = parameters;
            given["targetContext"] = target;
            const auto outcome = runAction(registry, action, given);
            ASSERT_FALSE(outcome);
            const auto* error = std::get_if<ActionError>(&outcome.error());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, code);
            EXPECT_THAT(keyboard->posted(), IsEmpty());
        }
    }
    EXPECT_THAT(workspace->openedLocations(), IsEmpty());
    // The running target is brought forward before its keys.
    ASSERT_TRUE(runAction(registry, "QxNv_Release_SimulateNamedKeyPress", {{"targetContext", runningTarget()}, {"namedKey", "36"}}));
    EXPECT_EQ(editor->activationCount(), 1);
}

// The window manager moves the focus a little after it was asked to: keys
// posted before that would land in the program that was in front.
TEST_F(KeyActions, KeysWaitUntilTheTargetHoldsTheFocus) {
    for (const auto& [action, given] :
         {std::pair<std::string, json>{"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}}},
          std::pair<std::string, json>{"QxNv_Release_SimulateTyping", {{"characters", "ab"}}}}) {
        SCOPED_TRACE(action);
        keyboard->clear();
        const int activationsBefore = editor->activationCount();
        int checksAfterActivation = 0;
        std::size_t postedBeforeTheFocus = 0;
        keyboard->setFocus([&]() -> std::optional<int> {
            if (editor->activationCount() == activationsBefore || ++checksAfterActivation < 4) {
                postedBeforeTheFocus += keyboard->posted().size();
                return otherProcess;
            }
            return editorProcess;
        });
        json parameters = given;
        parameters["targetContext"] = runningTarget();
        ASSERT_TRUE(runAction(registry, action, parameters));
        EXPECT_GE(checksAfterActivation, 4);
        EXPECT_EQ(postedBeforeTheFocus, 0u);
        EXPECT_THAT(keyboard->posted(), ::testing::Not(IsEmpty()));
    }
}

// A program whose windows never take the focus (it has none, or they refuse
// it) gets no key at all, and the error says which program it was; typing
// that loses the focus stops there. A focus that comes back in time goes on.
TEST_F(KeyActions, KeysGoOnlyWhileTheTargetHoldsTheFocus) {
    struct Case {
        std::string name;
        std::string action;
        json parameters;
        // The focus leaves the editor once this many events were posted.
        std::size_t eventsBeforeLeaving;
        // How many focus checks it stays away; -1: for good.
        int checksAway;
        std::string message;  // empty: the action succeeds
        std::size_t eventsPosted;
    };
    const std::string neverTaken =
        "Editor (org.example.editor) couldn't be activated: none of its windows took the keyboard focus, so no key was sent";
    const std::vector<Case> cases{
        {"named key, never taken", "QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}}, 0, -1, neverTaken, 0},
        {"typing, never taken", "QxNv_Release_SimulateTyping", {{"characters", "\n\n\n"}}, 0, -1, neverTaken, 0},
        {"typing, lost after two characters", "QxNv_Release_SimulateTyping", {{"characters", "\n\n\n"}}, 4, -1,
         "Editor (org.example.editor) lost the keyboard focus: typing stopped after 2 characters", 4},
        {"typing, away for a moment", "QxNv_Release_SimulateTyping", {{"characters", "\n\n\n"}}, 4, 3, "", 6},
    };
    for (const auto& [name, action, given, eventsBeforeLeaving, checksAway, message, eventsPosted] : cases) {
        SCOPED_TRACE(name);
        keyboard->clear();
        int awayChecks = 0;
        keyboard->setFocus([&]() -> std::optional<int> {
            const bool left = keyboard->posted().size() >= eventsBeforeLeaving;
            if (left && (checksAway < 0 || awayChecks++ < checksAway)) return otherProcess;
            return editorProcess;
        });
        json parameters = given;
        parameters["targetContext"] = runningTarget();
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = runAction(registry, action, parameters);
        EXPECT_EQ(keyboard->posted().size(), eventsPosted);
        if (message.empty()) {
            EXPECT_TRUE(outcome);
            continue;
        }
        ASSERT_FALSE(outcome);
        const auto* error = std::get_if<ActionError>(&outcome.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type + "." + error->code, "AllyError.appCouldNotBeActivated");
        EXPECT_EQ(error->message, message);
        // It waited for the focus as long as a window manager may take.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900));
    }
    EXPECT_THAT(pauses, IsEmpty());
}

// A program started for the keys shows its window, and holds the keyboard,
// a while before it takes keys: they go once the program's own focus is on
// a control in its active window, as the accessibility bus shows it; one not
// on the bus once it has kept the keyboard for a settling second. A program
// that never gets there gets no key, and the error says why.
TEST_F(KeyActions, KeysWaitUntilAProgramStartedForThemTakesKeys) {
    constexpr int startedProcess = 4444;
    const std::string prefix = "Slow (org.example.slow) couldn't be activated: ";
    struct Case {
        std::string name;
        bool onTheBus;
        int looksWithoutKeyboard;  // -1: never gets it
        int looksWithoutFocus;     // before a control holds its focus; -1: never
        int endsAfterLooks;        // -1: never
        std::string message;       // empty: the keys go
        std::size_t pauses;
    };
    const std::vector<Case> cases{
        {"its control takes the focus after three looks", true, 0, 3, -1, "", 3},
        {"its control has the focus before its window has the keyboard", true, 4, 2, -1, "", 4},
        {"not on the accessibility bus: keys once it has kept the keyboard for a second", false, 1, -1, -1, "", 6},
        {"no control ever takes the focus", true, 0, -1, -1,
         prefix + "it was started, but nothing in its window took the keyboard focus within 10 seconds, so no key was sent",
         50},
        {"its window never takes the keyboard", true, -1, -1, -1,
         prefix + "none of its windows took the keyboard focus, so no key was sent", 50},
        {"it ends first", true, 0, -1, 4, prefix + "it ended before it took keys, so no key was sent", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clear();
        auto program = std::make_shared<FakeRunningApplication>("org.example.slow", "Slow");
        program->setProcessIdentifier(startedProcess);
        auto fresh = std::make_shared<FakeWorkspace>();
        fresh->install("org.example.slow", "/apps/slow.desktop");
        fresh->onOpen("/apps/slow.desktop", program);
        DependencyOverride<WorkspaceKey> workspaceScope(fresh);
        auto accessibility = std::make_shared<FakeAccessibility>();
        if (c.onTheBus) accessibility->addApplication(startedProcess, "Slow");
        DependencyOverride<AccessibilityKey> accessibilityScope(accessibility);
        int looks = 0;
        std::size_t postedBefore = 0;
        const auto reached = [&](int after) { return after >= 0 && looks >= after; };
        keyboard->setFocus([&]() -> std::optional<int> {
            if (program->activationCount() == 0 || !reached(c.looksWithoutKeyboard)) return otherProcess;
            return startedProcess;
        });
        DependencyOverride<TaskWaitKey> counting([&](double) {
            postedBefore += keyboard->posted().size();
            ++looks;
            if (reached(c.endsAfterLooks)) program->terminate();
            if (c.onTheBus && looks == c.looksWithoutFocus) {
                const auto application = std::dynamic_pointer_cast<FakeElement>(accessibility->createApplication(startedProcess));
                application->set(kAXFocusedUIElementAttribute, AXUIElement(application->addChild("AXTextArea")));
            }
        });

        const auto outcome =
            runAction(registry, "QxNv_Release_SimulateTyping",
                      {{"targetContext", IntentValueTraits<TargetContext>::encode(TargetContext("org.example.slow", "Slow"))},
                       {"characters", "ab"}});
        EXPECT_EQ(postedBefore, 0u);
        EXPECT_EQ(static_cast<std::size_t>(looks), c.pauses);
        if (c.message.empty()) {
            EXPECT_TRUE(outcome);
            EXPECT_EQ(keyboard->posted().size(), 4u);
            continue;
        }
        ASSERT_FALSE(outcome);
        const auto* error = std::get_if<ActionError>(&outcome.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type + "." + error->code, "AllyError.appCouldNotBeActivated");
        EXPECT_EQ(error->message, c.message);
        EXPECT_THAT(keyboard->posted(), IsEmpty());
    }
}

// A program that ran already takes keys as it holds the keyboard: it is not
// waited for, nor asked on the accessibility bus.
TEST_F(KeyActions, KeysGoToARunningProgramWithoutWaitingForItsFocus) {
    auto accessibility = std::make_shared<FakeAccessibility>();
    accessibility->addApplication(editorProcess, "Editor");
    DependencyOverride<AccessibilityKey> accessibilityScope(accessibility);
    int looks = 0;
    DependencyOverride<TaskWaitKey> counting([&](double) { ++looks; });
    ASSERT_TRUE(typing({{"characters", "ab"}}));
    EXPECT_EQ(looks, 0);
    EXPECT_EQ(accessibility->calls(editorProcess), 0);
    EXPECT_EQ(keyboard->posted().size(), 4u);
}

// With no display to post to, no key can go out: the action fails instead
// of answering success for keys nobody got, and neither raises the program
// nor pauses for them.
TEST_F(KeyActions, KeysThatCannotBeSentFailTheAction) {
    const std::pair<std::string, json> cases[] = {
        {"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}, {"delayAfterKeystroke", "4.0"}}},
        {"QxNv_Release_SimulateTyping", {{"characters", "a\nb"}, {"keystrokeDelay", "0.40"}}},
        {"QxNv_Release_SimulateTyping", {{"characters", "ab"}, {"modifiersStatus", "enabled"}, {"modCmd", true}}},
    };
    keyboard->setCanPost(false);
    for (const auto& [action, given] : cases) {
        SCOPED_TRACE(action + " " + given.dump());
        json parameters = given;
        parameters["targetContext"] = runningTarget();
        const auto outcome = runAction(registry, action, parameters);
        ASSERT_FALSE(outcome);
        const auto* error = std::get_if<ActionError>(&outcome.error());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type + "." + error->code, "AllyError.appCouldNotBeActivated");
        EXPECT_EQ(error->message,
                  "Editor (org.example.editor) couldn't be activated: there is no display to send keys to, so no key was sent");
    }
    EXPECT_THAT(keyboard->posted(), IsEmpty());
    EXPECT_THAT(keyboard->textRuns(), IsEmpty());
    EXPECT_THAT(pauses, IsEmpty());
    EXPECT_EQ(editor->activationCount(), 0);
}

// A single key that cannot be made (a character the display has no key
// for) is skipped: the named key's action still pauses and succeeds, typing
// goes on with the next character and its pauses.
TEST_F(KeyActions, AKeyThatCannotBeMadeIsSkipped) {
    struct Case {
        std::string action;
        json parameters;
        std::vector<std::string> posted;
        std::vector<double> paused;
    };
    const Case cases[] = {
        {"QxNv_Release_SimulateNamedKeyPress", {{"namedKey", "36"}, {"delayAfterKeystroke", "4.0"}}, {}, {4.0}},
        {"QxNv_Release_SimulateTyping",
         {{"characters", "b\n\ta"}, {"keystrokeDelay", "0.40"}},
         {"text-down 61 0x0", "text-up 61 0x0"},
         {0.4, 0.4, 0.4, 0.4}},
        {"QxNv_Release_SimulateTyping",
         {{"characters", "ba"}, {"modifiersStatus", "enabled"}, {"modCmd", true}},
         {"down 0 0x100000", "up 0 0x100000"},
         {}},
    };
    // Only "a", as text or as its key, can be made.
    keyboard->setEventFilter([](const FakeKeyboardSystem::Posted& event) {
        using Kind = FakeKeyboardSystem::Posted::Kind;
        return event.kind == Kind::pause || event.units == u"a" || (event.kind == Kind::key && event.keyCode == 0);
    });
    for (const auto& [action, given, posted, paused] : cases) {
        SCOPED_TRACE(action + " " + given.dump());
        keyboard->clear();
        pauses.clear();
        json parameters = given;
        parameters["targetContext"] = runningTarget();
        EXPECT_TRUE(runAction(registry, action, parameters));
        EXPECT_EQ(keyboard->descriptions(), posted);
        EXPECT_EQ(pauses, paused);
    }
    EXPECT_EQ(keyboard->openTextRuns(), 0);
}

TEST_F(KeyActions, OnlyTheTablesKeysArePressed) {
    NamedKey notInTheTable{.id = 0, .keycode = 0, .name = LocalizedText::verbatim("a")};
    const auto outcome = runAction(registry, "QxNv_Release_SimulateNamedKeyPress",
                                   {{"targetContext", runningTarget()},
                                    {"namedKey", IntentValueTraits<NamedKey>::encode(notInTheTable)}});
    ASSERT_FALSE(outcome);
    ASSERT_TRUE(std::holds_alternative<NeedsValueError>(outcome.error()));
    EXPECT_THAT(keyboard->posted(), IsEmpty());
}

TEST_F(KeyActions, TypingChoosesItsPathAndCaseFromTheModifierSettings) {
    struct Case {
        std::string name;
        json parameters;
        std::vector<std::string> posted;
    };
    const std::vector<Case> cases{
        {"plain text keeps its case and goes as text",
         {{"characters", "Ab"}},
         {"text-down 41 0x0", "text-up 41 0x0", "text-down 62 0x0", "text-up 62 0x0"}},
        {"line feed and tab are their keys",
         {{"characters", "\n\t"}},
         {"down 36 0x0", "up 36 0x0", "down 48 0x0", "up 48 0x0"}},
        {"a carriage return and line feed are one character, typed as text",
         {{"characters", "\r\n"}},
         {"text-down d a 0x0", "text-up d a 0x0"}},
        {"switches are ignored while modifiers are disabled",
         {{"characters", "a\n"}, {"modCmd", true}},
         {"text-down 61 0x0", "text-up 61 0x0", "down 36 0x0", "up 36 0x0"}},
        {"enabled without a switch: lower case as text",
         {{"characters", "AB"}, {"modifiersStatus", "enabled"}},
         {"text-down 61 0x0", "text-up 61 0x0", "text-down 62 0x0", "text-up 62 0x0"}},
        {"enabled with Command: the keys of the lower-case letters",
         {{"characters", "AB\n"}, {"modifiersStatus", "enabled"}, {"modCmd", true}},
         {"down 0 0x100000", "up 0 0x100000", "down 11 0x100000", "up 11 0x100000", "down 36 0x100000",
          "up 36 0x100000"}},
        {"empty text types nothing", {{"characters", ""}}, {}},
    };
    for (const auto& [name, parameters, posted] : cases) {
        SCOPED_TRACE(name);
        keyboard->clear();
        ASSERT_TRUE(typing(parameters));
        EXPECT_EQ(keyboard->descriptions(), posted);
    }
    EXPECT_THAT(pauses, IsEmpty());
    EXPECT_EQ(keyboard->openTextRuns(), 0);
}

TEST_F(KeyActions, TypingPausesAfterEveryCharacterWithinOneRun) {
    ASSERT_TRUE(typing({{"characters", "a\nb"}, {"keystrokeDelay", "0.40"}}));
    EXPECT_THAT(pauses, ElementsAre(0.4, 0.4, 0.4));
    EXPECT_THAT(keyboard->textRuns(), ElementsAre(u"a\nb"));
    EXPECT_EQ(keyboard->openTextRuns(), 0);
}

TEST_F(KeyActions, LongRunsOfShortcutsAreConfirmedFirst) {
    const json sixShortcuts{{"characters", "abab\u00E9b"}, {"modifiersStatus", "enabled"}, {"modCmd", true}};
    struct Case {
        std::string name;
        json parameters;
        std::optional<bool> confirmation;
        std::string outcome;  // "typed", "asked" or "declined"
    };
    auto with = [](json parameters, const json& more) {
        parameters.update(more);
        return parameters;
    };
    const std::vector<Case> cases{
        {"six shortcuts, not yet asked", sixShortcuts, std::nullopt, "asked"},
        {"six shortcuts, confirmed", sixShortcuts, true, "typed"},
        {"six shortcuts, declined", sixShortcuts, false, "declined"},
        {"five shortcuts", with(sixShortcuts, {{"characters", "ab\u00E9ab"}}), std::nullopt, "typed"},
        {"six shortcuts, confirmation skipped", with(sixShortcuts, {{"isFootGunModeEnabled", true}}), std::nullopt,
         "typed"},
        {"six characters without a switch", with(sixShortcuts, {{"modCmd", false}}), std::nullopt, "typed"},
        {"switch on while modifiers are disabled", with(sixShortcuts, {{"modifiersStatus", "disabled"}}),
         std::nullopt, "typed"},
    };
    for (const auto& [name, parameters, confirmation, outcome] : cases) {
        SCOPED_TRACE(name);
        keyboard->clear();
        const auto result = typing(parameters, confirmation);
        if (outcome == "typed") {
            EXPECT_TRUE(result);
            EXPECT_THAT(keyboard->posted(), ::testing::Not(IsEmpty()));
            continue;
        }
        ASSERT_FALSE(result);
        if (outcome == "asked") {
            EXPECT_TRUE(std::holds_alternative<ConfirmationRequiredError>(result.error()));
        } else {
            const auto* error = std::get_if<ActionError>(&result.error());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->type, "UserCancelledError");
        }
        EXPECT_THAT(keyboard->posted(), IsEmpty());
    }
}

} // namespace

namespace {

// Two workflows type into two programs at once: each brings its program
// forward and types all of its text while the other waits, so every key
// reaches the program it was meant for and both succeed.
TEST_F(KeyActions, TwoRunAtOnceTakeTurnsAtTheKeyboard) {
    std::atomic<int> focus{otherProcess};
    keyboard->setFocus([&]() -> std::optional<int> { return focus.load(); });
    const std::array<std::shared_ptr<FakeRunningApplication>, 2> programs{
        std::make_shared<FakeRunningApplication>("org.example.left", "Left"),
        std::make_shared<FakeRunningApplication>("org.example.right", "Right")};
    for (int i = 0; i < 2; ++i) {
        const int pid = 5151 + 101 * i;
        programs[i]->setProcessIdentifier(pid);
        // It takes the keyboard the moment it is brought forward.
        programs[i]->setOnActivation([&focus, pid] { focus = pid; });
        workspace->addRunning(programs[i]);
    }
    // Where each key went: the program holding the focus when it was posted.
    std::mutex mutex;
    std::vector<std::pair<std::u16string, int>> arrived;
    keyboard->setEventFilter([&](const FakeKeyboardSystem::Posted& event) {
        if (event.keyDown) {
            std::lock_guard lock(mutex);
            arrived.emplace_back(event.units, focus.load());
        }
        return true;
    });
    // Pauses between keys that a second action could fall into.
    DependencyOverride<ActionPauseKey> pausing([](double) { ContinuousClock::sleep(0.002); });
    const std::array<std::u16string, 2> letters{u"l", u"r"};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        arrived.clear();
        std::array<std::optional<bool>, 2> succeeded;
        {
            std::array<std::jthread, 2> workflows;
            for (int i = 0; i < 2; ++i) {
                workflows[i] = std::jthread([&, i] {
                    const json target = IntentValueTraits<TargetContext>::encode(
                        TargetContext(*programs[i]->bundleIdentifier(), *programs[i]->localizedName()));
                    const std::string text(20, char(letters[i][0]));
                    succeeded[i] = runAction(registry, "QxNv_Release_SimulateTyping",
                                             {{"targetContext", target}, {"characters", text}, {"keystrokeDelay", "0.01"}})
                                       .has_value();
                });
            }
        }
        EXPECT_EQ(succeeded[0], true);
        EXPECT_EQ(succeeded[1], true);
        ASSERT_EQ(arrived.size(), 40u);
        for (const auto& [units, pid] : arrived) {
            const int meant = units == letters[0] ? 5151 : 5252;
            EXPECT_EQ(pid, meant);
        }
    }
}

} // namespace
