#include "KeyActions/QxNv_Release_SimulateNamedKeyPress.h"

#include "AllyKit/Keyboard.h"
#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Dependencies/DependencyValues.h"
#include "KeyActions/InputTurn.h"
#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"
#include "Workspace/Workspace.h"

namespace navorel {

LocalizedText QxNv_Release_SimulateNamedKeyPress::title() const {
    return {"intent.SimulateNamedKeyPress.title", "Simulate Specific Key",
            "Name of the action that presses one named key in a browser"};
}

ParameterSummary QxNv_Release_SimulateNamedKeyPress::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.SimulateNamedKeyPress.parameterSummary.modifiersStatus.";
    return S::switchOn(
        modifiersStatus,
        {S::whenValue(KeyboardModifiersStatus::enabled,
                      S::sentence(stem + "enabled ",
                                  "Press ${namedKey} ${modifiersStatus} Cmd ${modCmd} Ctrl ${modCtrl} Fn ${modFn} "
                                  "Opt ${modOpt} Shift ${modShift} in ${targetContext}",
                                  {&modCmd, &modCtrl, &modFn, &modifiersStatus, &modOpt, &modShift, &namedKey,
                                   &targetContext},
                                  {&delayAfterKeystroke}))},
        S::sentence(stem + "defaultCase ", "Press ${namedKey} ${modifiersStatus} in ${targetContext}",
                    {&modifiersStatus, &namedKey, &targetContext}, {&delayAfterKeystroke}));
}

std::expected<void, IntentError> QxNv_Release_SimulateNamedKeyPress::pressInTurn(CGEventFlags flags) {
    // Held through the key: no other action moves the focus meanwhile.
    const auto turn = takeInputTurn(targetContext.value(), InputUse::keys);
    if (!turn) return std::unexpected(turn.error());
    const bool frontmost = targetContext.value() == TargetContext::focussed();
    auto target = resolveFrontmostBrowser(targetContext.value());
    if (!target) return std::unexpected(target.error());
    auto application = bringTargetForward(*target);
    if (!application) return std::unexpected(application.error());
    if (frontmost) {
        if (auto front = dependency<WorkspaceKey>()->frontmostApplication()) front->activate();
        if (auto focused = awaitKeyboardFocus(*target, **application, 0); !focused)
            return std::unexpected(focused.error());
    }
    Keyboard::pressKey(static_cast<CGKeyCode>(namedKey.value().keycode), flags);
    return {};
}

std::expected<IntentResult, IntentError> QxNv_Release_SimulateNamedKeyPress::perform() {
    // A key given as an object carries its own code; only the table's keys
    // may be pressed (any other code would type a character or worse).
    if (!NamedKey::withKeycode(namedKey.value().keycode)) return std::unexpected(namedKey.needsValueError());
    activateDelayedShutdownForAction();

    const CGEventFlags flags = keyActionFlags(modifiersStatus.value(), modCmd.value(), modCtrl.value(), modFn.value(),
                                              modOpt.value(), modShift.value());
    if (auto pressed = pressInTurn(flags); !pressed) return std::unexpected(pressed.error());
    if (const double seconds = doubleValue(delayAfterKeystroke.value()); seconds > 0) dependency<ActionPauseKey>()(seconds);
    return IntentResult::result();
}

} // namespace navorel
