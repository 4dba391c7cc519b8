#pragma once

#include "Intents/AppIntent.h"
#include "KeyActions/KeyActionFrame.h"
#include "KeyActions/TypingDelay.h"
#include "TabActions/BrowserActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Simulate Typing: types a text character by character into the browser,
// line feeds and tabs as their keys. With modifiers enabled the text is typed
// in lower case, and with a modifier held each character is pressed as its
// key, so a run of letters becomes a run of shortcuts; a long run of those
// asks the user first.
class QxNv_Release_SimulateTyping final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SimulateTyping";

    Parameter<TargetContext> targetContext{keyTargetContextParameter()};
    Parameter<std::string> characters{{
        .name = "characters",
        .title = {"intent.SimulateTyping.parameter.characters.title", "Keys or text", "Title of the text to type"},
        .description = LocalizedText{"intent.SimulateTyping.parameter.characters.description",
                                     "This input is typed character by character, by simulating keystrokes.\n\n"
                                     "Key presses will be simulated in the currently active tab of the selected "
                                     "browser.",
                                     "Help text of the text that Simulate Typing types"},
        .inputOptions = InputOptions{.keyboardType = KeyboardType::asciiCapable,
                                     .capitalizationType = CapitalizationType::none,
                                     .multiline = false,
                                     .autocorrect = false,
                                     .smartQuotes = false,
                                     .smartDashes = false},
    }};
    Parameter<KeyboardModifiersStatus> modifiersStatus{modifiersStatusParameter()};
    Parameter<bool> modCmd{modifierSwitchParameter("Cmd", "`\u2318`", "Command")};
    Parameter<bool> modCtrl{modifierSwitchParameter("Ctrl", "`\u2303`", "Control")};
    Parameter<bool> modOpt{modifierSwitchParameter("Opt", "`\u2325`", "Option")};
    Parameter<bool> modShift{modifierSwitchParameter("Shift", "`\u21E7`", "Shift")};
    Parameter<TypingDelay> keystrokeDelay{{
        .name = "keystrokeDelay",
        .title = {"intent.SimulateTyping.parameter.keystrokeDelay.title", "Delay between keystrokes",
                  "Title of the pause after each typed character"},
        .description = LocalizedText{"intent.SimulateTyping.parameter.keystrokeDelay.description",
                                     "This adds a pause in between key presses.",
                                     "Help text of the pause after each typed character"},
        .defaultValue = TypingDelay::none,
    }};
    Parameter<bool> isFootGunModeEnabled{{
        .name = "isFootGunModeEnabled",
        .title = {"intent.SimulateTyping.parameter.isFootGunModeEnabled.title", "Skip confirmation on long input text",
                  "Title of the switch that skips the confirmation before a long run of shortcuts"},
        .description = LocalizedText{
            "intent.SimulateTyping.parameter.isFootGunModeEnabled.description",
            "With modifiers enabled, if you enter more than 5 characters, the action will ask you if you're sure "
            "before it executes to prevent mishaps like calling more than 5 keyboard shortcuts in a row.\n\n"
            "Activate this checkbox to suppress the confirmation dialog. #EnableFootGunMode",
            "Help text of the switch that skips the confirmation; keep #EnableFootGunMode unchanged"},
        .defaultValue = false,
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &characters, &modifiersStatus, &modCmd,
                &modCtrl,       &modOpt,     &modShift,        &keystrokeDelay, &isFootGunModeEnabled};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // Whether the run needs the user's confirmation first: more than five
    // characters typed as shortcuts.
    bool needsConfirmation() const;
};

} // namespace navorel
