#include "KeyActions/KeyActionFrame.h"

#include "AllyKit/AllyError.h"
#include "AllyKit/Keyboard.h"
#include "Dependencies/DependencyValues.h"
#include "TabActions/BrowserActionParameters.h"

namespace navorel {

ParameterDefinition<TargetContext> keyTargetContextParameter() {
    auto definition = targetContextParameter(TargetContextDescription::plain);
    definition.takesAnyProgram = true;
    return definition;
}

ParameterDefinition<KeyboardModifiersStatus> modifiersStatusParameter() {
    return {
        .name = "modifiersStatus",
        .title = {"intent.general.parameter.modifiersStatus.title", "Modifiers toggle",
                  "Title of the switch that turns a key action's modifiers on or off"},
        .description = LocalizedText{"intent.general.parameter.modifiersStatus.description",
                                     "Enable or disable modifiers (like Cmd, Opt, etc.)",
                                     "Help text of the modifiers toggle of a key action"},
        .defaultValue = KeyboardModifiersStatus::disabled,
    };
}

ParameterDefinition<bool> modifierSwitchParameter(const std::string& modifier, const std::string& keyText,
                                                  const std::string& keyName) {
    const std::string stem = "intent.general.parameter.mod" + modifier + ".";
    return {
        .name = "mod" + modifier,
        .title = {stem + "title", modifier + " modifier", "Title of the " + modifier + " switch of a key action"},
        .description = LocalizedText{stem + "description",
                                     "Simulates holding down the " + keyText + " key, i.e. " + keyName +
                                         ". Ignored unless modifiers are enabled.",
                                     "Help text of the " + modifier + " switch of a key action; keep the key sign"},
        .defaultValue = false,
    };
}

CGEventFlags keyActionFlags(KeyboardModifiersStatus status, bool cmd, bool ctrl, bool fn, bool opt, bool shift) {
    if (status != KeyboardModifiersStatus::enabled) return 0;
    return Keyboard::modifierFlags(cmd, ctrl, fn, opt, shift);
}

std::expected<void, IntentError> bringTargetForward(const TargetContext& target) {
    if (!dependency<KeyboardSystemKey>()->canPost()) return std::unexpected(actionError(AllyError::appCouldNotBeActivated));
    auto application = target.runningApplication();
    if (!application) return std::unexpected(actionError(AllyError::appCouldNotBeActivated));
    application->activate();
    return {};
}

} // namespace navorel
