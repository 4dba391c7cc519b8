#pragma once

#include "Intents/AppIntent.h"
#include "KeyActions/KeyActionFrame.h"
#include "KeyActions/NamedKey.h"
#include "KeyActions/PostActionDelay.h"
#include "TabActions/BrowserActionFrame.h"

#include <memory>
#include <string_view>
#include <vector>

namespace navorel {

// Simulate Specific Key: brings the browser forward, presses one named key,
// with modifiers when they are enabled, and pauses.
class QxNv_Release_SimulateNamedKeyPress final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SimulateNamedKeyPress";

    Parameter<TargetContext> targetContext{keyTargetContextParameter()};
    Parameter<NamedKey> namedKey{{
        .name = "namedKey",
        .title = {"intent.SimulateNamedKeyPress.parameter.namedKey.title", "Key", "Title of the key to press"},
        .description = LocalizedText{"intent.SimulateNamedKeyPress.parameter.namedKey.description",
                                     "The key to type.\n\nKey presses will be simulated in the currently active tab "
                                     "of the selected browser.",
                                     "Help text of the key that Simulate Specific Key presses"},
        .optionsProvider = std::make_shared<NamedKeyProvider>(),
    }};
    Parameter<KeyboardModifiersStatus> modifiersStatus{modifiersStatusParameter()};
    Parameter<bool> modCmd{modifierSwitchParameter("Cmd", "`\u2318`", "Command")};
    Parameter<bool> modCtrl{modifierSwitchParameter("Ctrl", "`\u2303`", "Control")};
    Parameter<bool> modFn{modifierSwitchParameter("Fn", "`fn`/Globe", "Function")};
    Parameter<bool> modOpt{modifierSwitchParameter("Opt", "`\u2325`", "Option")};
    Parameter<bool> modShift{modifierSwitchParameter("Shift", "`\u21E7`", "Shift")};
    Parameter<PostActionDelay> delayAfterKeystroke{{
        .name = "delayAfterKeystroke",
        .title = {"intent.SimulateNamedKeyPress.parameter.delayAfterKeystroke.title", "Pause after key press",
                  "Title of the pause after the key press"},
        .description = LocalizedText{"intent.SimulateNamedKeyPress.parameter.delayAfterKeystroke.description",
                                     "This adds a short pause after the key presses.",
                                     "Help text of the pause after the key press"},
        .defaultValue = PostActionDelay::none,
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &namedKey, &modifiersStatus, &modCmd, &modCtrl, &modFn, &modOpt, &modShift,
                &delayAfterKeystroke};
    }
    std::expected<IntentResult, IntentError> perform() override;

private:
    // Brings the target forward and presses the key within the input turn
    // (see `takeInputTurn`), which the pause after the key no longer holds.
    std::expected<void, IntentError> pressInTurn(CGEventFlags flags);
};

} // namespace navorel
