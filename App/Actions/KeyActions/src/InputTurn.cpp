#include "KeyActions/InputTurn.h"

#include "AllyKit/AllyError.h"
#include "Localization/Localization.h"

#include <cmath>
#include <string>

namespace navorel {

namespace {

TurnQueue& inputTurns() {
    static TurnQueue turns;
    return turns;
}

} // namespace

std::expected<InputTurn, IntentError> takeInputTurn(const TargetContext& target, InputUse use) {
    if (auto turn = inputTurns().take(inputTurnWaitLimit)) return std::move(*turn);
    const std::string message =
        use == InputUse::keys
            ? localized("keyActions.inputTurnNotCome",
                        "%@ couldn't be activated: other actions kept the keyboard and the focus for %@ seconds, so no "
                        "key was sent",
                        "Error of a key action that waited in vain for other actions to finish with the keyboard; the "
                        "program, then seconds")
            : localized("menuActions.inputTurnNotCome",
                        "%@ couldn't be activated: other actions kept the keyboard and the focus for %@ seconds",
                        "Error of a menu action that waited in vain for other actions to finish with the keyboard; "
                        "the program, then seconds");
    ActionError error = actionError(AllyError::appCouldNotBeActivated);
    error.message = withPlaceholdersFilled(
        message, {target.titleNaming(target.name() == target.id() ? "" : target.name()),
                  std::to_string(std::lround(inputTurnWaitLimit))});
    return std::unexpected(IntentError(std::move(error)));
}

} // namespace navorel
