#pragma once

#include "AllyKit/KeyboardLayoutMap.h"
#include "BrowserHandling/TargetContext.h"
#include "Concurrency/MainExecutor.h"
#include "Concurrency/ThreadExecutor.h"
#include "Dependencies/DependencyValues.h"
#include "Intents/ActionRegistry.h"
#include "Intents/IntentValue.h"
#include "KeyActions/QxNv_Release_SimulateNamedKeyPress.h"
#include "KeyActions/QxNv_Release_SimulateTyping.h"
#include "Keyboard/FakeKeyboardSystem.h"
#include "TabActions/BrowserActionFrame.h"
#include "TabActions/BrowserActionParameters.h"
#include "Workspace/FakeWorkspace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace navorel::testing {

// The two key actions registered against a recording keyboard with a US
// layout, their pauses recorded instead of waited: for the actions' own tests
// and for the front end's tests that ask for them.
class KeyActionsFixture : public ::testing::Test {
protected:
    KeyActionsFixture() {
        // "a" on key 0, "b" on key 11, as on a US keyboard.
        auto layout = std::make_shared<FakeKeyboardLayout>();
        layout->set(0, 0, u"a");
        layout->set(0, shiftModifierKeyState, u"A");
        layout->set(11, 0, u"b");
        layout->set(11, shiftModifierKeyState, u"B");
        keyboard->setInputSource(KeyboardInputSource{"us", layout});
        editor->setProcessIdentifier(editorProcess);
        // The window manager hands the keyboard to the editor once asked to
        // bring it forward; until then another program holds it.
        keyboard->setFocus([editor = editor]() -> std::optional<int> {
            return editor->activationCount() > 0 ? editorProcess : otherProcess;
        });
        workspace->addRunning(editor);
        workspace->install("org.chromium.chromium", "/usr/share/applications/chromium.desktop", "Chromium");
        KeyboardLayoutMap::shared()->invalidate();
        registry.add<QxNv_Release_SimulateNamedKeyPress>();
        registry.add<QxNv_Release_SimulateTyping>();
    }
    ~KeyActionsFixture() override { KeyboardLayoutMap::shared()->invalidate(); }

    // A program the workspace sees running; it holds the keyboard focus once
    // it is brought forward.
    static nlohmann::json runningTarget() {
        return IntentValueTraits<TargetContext>::encode(TargetContext("org.example.editor", "Editor"));
    }
    // An installed browser that does not run.
    static nlohmann::json absentBrowser() {
        return IntentValueTraits<TargetContext>::encode(TargetContext("org.chromium.chromium", "Chromium"));
    }

    std::expected<IntentResult, ActionFailure> typing(nlohmann::json parameters, std::optional<bool> confirmation = {}) {
        parameters["targetContext"] = runningTarget();
        return runAction(registry, "QxNv_Release_SimulateTyping", parameters, confirmation);
    }

    static constexpr int editorProcess = 4242;
    static constexpr int otherProcess = 4343;

    std::shared_ptr<FakeKeyboardSystem> keyboard = std::make_shared<FakeKeyboardSystem>();
    std::shared_ptr<FakeRunningApplication> editor = std::make_shared<FakeRunningApplication>("org.example.editor", "Editor");
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    DependencyOverride<WorkspaceKey> workspaceOverride{workspace};
    DependencyOverride<KeyboardSystemKey> keyboardOverride{keyboard};
    DependencyOverride<MainExecutorKey> mainOverride{std::make_shared<ThreadExecutor>()};
    std::vector<double> pauses;
    DependencyOverride<ActionPauseKey> pauseOverride{[this](double seconds) { pauses.push_back(seconds); }};
    ActionRegistry registry;
};

} // namespace navorel::testing
