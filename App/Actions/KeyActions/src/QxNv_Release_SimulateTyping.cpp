#include "KeyActions/QxNv_Release_SimulateTyping.h"

#include "AllyKit/AllyError.h"
#include "AllyKit/Keyboard.h"
#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Concurrency/ContinuousClock.h"
#include "Dependencies/DependencyValues.h"
#include "KeyActions/InputTurn.h"
#include "Lifecycle/DelayedShutdown.h"
#include "StringExtensions/StringExtensions.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

namespace {
// More shortcuts in a row than this are confirmed first.
constexpr std::size_t unconfirmedShortcutLimit = 5;
} // namespace

LocalizedText QxNv_Release_SimulateTyping::title() const {
    return {"intent.SimulateTyping.title", "Simulate Typing", "Name of the action that types a text into a browser"};
}

ParameterSummary QxNv_Release_SimulateTyping::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(
        modifiersStatus,
        {S::whenValue(KeyboardModifiersStatus::enabled,
                      S::sentence("intent.SimulateTyping.parameterSummary.modifiersStatus.enabled ",
                                  "Type ${characters} ${modifiersStatus} Cmd ${modCmd} Ctrl ${modCtrl} Opt ${modOpt} "
                                  "Shift ${modShift} in ${targetContext}",
                                  {&characters, &modCmd, &modCtrl, &modifiersStatus, &modOpt, &modShift,
                                   &targetContext},
                                  {&keystrokeDelay, &isFootGunModeEnabled}))},
        S::sentence("intent.SimulateTyping.parameterSummary.defaultCase ",
                    "Type ${characters} ${modifiersStatus} in ${targetContext}",
                    {&characters, &modifiersStatus, &targetContext}, {&keystrokeDelay, &targetContext}));
}

bool QxNv_Release_SimulateTyping::needsConfirmation() const {
    if (isFootGunModeEnabled.value()) return false;
    // Switches count only while modifiers are enabled; otherwise they are
    // ignored and nothing is typed as a shortcut.
    const bool anyModifier = modCmd.value() || modCtrl.value() || modShift.value() || modOpt.value();
    if (modifiersStatus.value() != KeyboardModifiersStatus::enabled || !anyModifier) return false;
    return Keyboard::characters(characters.value()).size() > unconfirmedShortcutLimit;
}

std::expected<IntentResult, IntentError> QxNv_Release_SimulateTyping::perform() {
    if (needsConfirmation()) {
        if (auto confirmed = requestConfirmation(); !confirmed) return std::unexpected(confirmed.error());
    }
    activateDelayedShutdownForAction();

    // Held through the last key: no other action moves the focus meanwhile.
    const auto turn = takeInputTurn(targetContext.value(), InputUse::keys);
    if (!turn) return std::unexpected(turn.error());
    auto target = resolveFrontmostBrowser(targetContext.value());
    if (!target) return std::unexpected(target.error());

    const bool enabled = modifiersStatus.value() == KeyboardModifiersStatus::enabled;
    const std::string text = enabled ? lowercased(characters.value()) : characters.value();
    const CGEventFlags flags =
        keyActionFlags(modifiersStatus.value(), modCmd.value(), modCtrl.value(), false, modOpt.value(), modShift.value());
    auto application = bringTargetForward(*target);
    if (!application) return std::unexpected(application.error());

    const bool layoutPath = flags != 0;
    const double delay = doubleValue(keystrokeDelay.value());
    const auto pause = dependency<ActionPauseKey>();
    const Keyboard::TypingRun run(text);
    const double deadline = ContinuousClock::now() + keyActionTimeLimit;
    std::size_t typed = 0;
    for (const std::string& character : Keyboard::characters(text)) {
        if (ContinuousClock::now() >= deadline)
            return std::unexpected(actionError(AllyError::typingTimedOut, std::to_string(typed)));
        if (typed > 0) {
            if (auto focused = awaitKeyboardFocus(*target, **application, typed); !focused)
                return std::unexpected(focused.error());
        }
        Keyboard::typeTextCharacter(character, flags, layoutPath);
        ++typed;
        if (delay > 0) pause(delay);
    }
    return IntentResult::result();
}

} // namespace navorel
