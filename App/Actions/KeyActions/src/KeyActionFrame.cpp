#include "KeyActions/KeyActionFrame.h"

#include "AllyKit/AllyError.h"
#include "AllyKit/Keyboard.h"
#include "Concurrency/ContinuousClock.h"
#include "Dependencies/DependencyValues.h"
#include "Localization/Localization.h"
#include "TabActions/BrowserActionParameters.h"

#include "StartedProgramInput.h"

#include <cmath>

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
// that says which program did not take the keys and why: `message` with its
// placeholders filled in order.
IntentError notActivatedError(const std::string& message, const std::vector<std::string>& subjects) {
    ActionError error = actionError(AllyError::appCouldNotBeActivated);
    error.message = withPlaceholdersFilled(message, subjects);
    return error;
}

IntentError focusNotTakenError(const TargetContext& target, const RunningApplication& application, std::size_t typed) {
    std::string message =
        typed == 0 ? localized("keyActions.focusNotTaken",
                               "%@ couldn't be activated: none of its windows took the keyboard focus, so no key was sent",
                               "Error of a key action whose program did not get the keyboard; %@ is the program")
                   : localized("keyActions.focusLost", "%@ lost the keyboard focus: typing stopped after %@ characters",
                               "Error of a typing action whose program lost the keyboard; the program, then a count");
    return notActivatedError(std::move(message), {programName(target, application), std::to_string(typed)});
}

IntentError noDisplayError(const TargetContext& target) {
    return notActivatedError(
        localized("keyActions.noDisplay", "%@ couldn't be activated: there is no display to send keys to, so no key was sent",
                  "Error of a key action run where there is no display; %@ is the program"),
        {target.titleNaming(target.name() == target.id() ? "" : target.name())});
}

IntentError inputRefusedError(const TargetContext& target, const RunningApplication& application, InputRefusal refusal) {
    std::string message;
    switch (refusal) {
    case InputRefusal::keyboardNotTaken:
        return focusNotTakenError(target, application, 0);
    case InputRefusal::noFocusedControl:
        message = localized("keyActions.startedWithoutFocus",
                            "%@ couldn't be activated: it was started, but nothing in its window took the keyboard "
                            "focus within %@ seconds, so no key was sent",
                            "Error of a key action whose program, started for it, never focused a control; the "
                            "program, then seconds");
        break;
    case InputRefusal::pageNotReady:
        message = localized("keyActions.startedPageNotReady",
                            "%@ couldn't be activated: it was started, but its page was not ready for keys within %@ "
                            "seconds, so no key was sent",
                            "Error of a key action whose browser, started for it, showed no page ready for keys; the "
                            "browser, then seconds");
        break;
    case InputRefusal::ended:
        message = localized("keyActions.startedAndEnded",
                            "%@ couldn't be activated: it ended before it took keys, so no key was sent",
                            "Error of a key action whose program, started for it, ended before it took keys; %@ is "
                            "the program");
        break;
    }
    return notActivatedError(std::move(message),
                             {programName(target, application), std::to_string(std::lround(inputWaitLimit))});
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
    if (!dependency<KeyboardSystemKey>()->canPost()) return std::unexpected(noDisplayError(target));
    auto had = target.activateApp();
    if (!had) {
        const auto& failure = had.error();
        ActionError error = actionError(failure.kind == ActivationError::Kind::quit ? AllyError::appQuit
                                                                                     : AllyError::appCouldNotBeActivated);
        error.message = failure.message;
        return std::unexpected(IntentError(std::move(error)));
    }
    auto application = std::move(had->application);
    const bool started = had->startedIt;
    // A program just started takes keys a while after its window shows; one
    // that ran already does so at once. Without a window it takes none.
    if (started && application->isFinishedLaunching()) {
        if (auto ready = awaitStartedProgramInput(target, application); !ready)
            return std::unexpected(inputRefusedError(target, *application, ready.error()));
    }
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
