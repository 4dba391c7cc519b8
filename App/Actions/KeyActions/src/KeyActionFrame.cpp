#include "KeyActions/KeyActionFrame.h"

#include "AllyKit/AllyError.h"
#include "AllyKit/Keyboard.h"
#include "Concurrency/ContinuousClock.h"
#include "Dependencies/DependencyValues.h"
#include "Localization/Localization.h"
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

namespace {

// Often enough that keys follow the focus within a frame of the display.
constexpr double focusCheckInterval = 0.01;

// The program under its own name where it has one.
std::string programName(const TargetContext& target, const RunningApplication& application) {
    return target.titleNaming(application.localizedName().value_or(target.name()));
}

// `appCouldNotBeActivated`, which workflows already handle, with a message
// that says which program did not take the keys.
IntentError focusNotTakenError(const TargetContext& target, const RunningApplication& application, std::size_t typed) {
    std::string message =
        typed == 0 ? localized("keyActions.focusNotTaken",
                               "%@ couldn't be activated: none of its windows took the keyboard focus, so no key was sent",
                               "Error of a key action whose program did not get the keyboard; %@ is the program")
                   : localized("keyActions.focusLost", "%@ lost the keyboard focus: typing stopped after %@ characters",
                               "Error of a typing action whose program lost the keyboard; the program, then a count");
    for (const std::string& subject : {programName(target, application), std::to_string(typed)}) {
        if (const auto at = message.find("%@"); at != std::string::npos) message.replace(at, 2, subject);
    }
    ActionError error = actionError(AllyError::appCouldNotBeActivated);
    error.message = std::move(message);
    return error;
}

bool holdsKeyboardFocus(const RunningApplication& application, double limit) {
    const auto keyboard = dependency<KeyboardSystemKey>();
    const double deadline = ContinuousClock::now() + limit;
    while (keyboard->focusedProcess() != application.processIdentifier()) {
        if (ContinuousClock::now() >= deadline) return false;
        ContinuousClock::sleep(focusCheckInterval);
    }
    return true;
}

} // namespace

std::expected<std::shared_ptr<RunningApplication>, IntentError> bringTargetForward(const TargetContext& target) {
    if (!dependency<KeyboardSystemKey>()->canPost()) return std::unexpected(actionError(AllyError::appCouldNotBeActivated));
    auto had = target.activateApp();
    if (!had) {
        const auto& failure = had.error();
        ActionError error = actionError(failure.kind == ActivationError::Kind::quit ? AllyError::appQuit
                                                                                     : AllyError::appCouldNotBeActivated);
        error.message = failure.message;
        return std::unexpected(IntentError(std::move(error)));
    }
    auto application = std::move(*had);
    // Brought forward by its activation once it showed a window. A program
    // with no window may still hold the focus already; otherwise nothing
    // will give it the focus, and waiting for it would only delay the error.
    const bool hasWindow = application->isFinishedLaunching();
    if (!holdsKeyboardFocus(*application, hasWindow ? keyboardFocusWaitLimit : 0))
        return std::unexpected(focusNotTakenError(target, *application, 0));
    return application;
}

std::expected<void, IntentError> awaitKeyboardFocus(const TargetContext& target, const RunningApplication& application,
                                                    std::size_t typed) {
    if (holdsKeyboardFocus(application, keyboardFocusWaitLimit)) return {};
    return std::unexpected(focusNotTakenError(target, application, typed));
}

} // namespace navorel
