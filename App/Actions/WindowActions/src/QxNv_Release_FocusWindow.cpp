/*
 * Brings one chosen window to the front of its browser, activates the browser and answers the
 * window's record read after that. The script starts with the same lookup snippet that closing
 * uses. perform runs it against the window's own target context.
 */
#include "WindowActions/QxNv_Release_FocusWindow.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_FocusWindow::title() const {
    return {"intent.FocusWindow.title", "Focus Browser Window",
            "Name of the action that brings a browser window to the front"};
}

ParameterSummary QxNv_Release_FocusWindow::parameterSummary() const {
    return ParameterSummary::sentence("intent.FocusWindow.parameterSummary ", "Focus ${targetWindow}", {&targetWindow});
}

std::vector<std::string> QxNv_Release_FocusWindow::applescriptLines() const {
    // The record is read after the window came forward, so it describes the
    // browser's front window.
    return {requestedWindowLines(targetWindow.value()),
            "set index of REQUESTED_WINDOW to 1\n"
            "activate\n"
            "\n"
            "return success(my makeBrowserWindowData(REQUESTED_WINDOW))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_FocusWindow::perform() {
    activateDelayedShutdownForAction();

    // Run against the browser the window belongs to, not a separately chosen one.
    auto runner = makeActionRunner(applescriptLines(), targetWindow.value().targetContext);
    const auto focused = runner->runReturningWindowData();
    if (!focused) return std::unexpected(actionError(focused.error()));
    // The entity takes the runner's target context, the same as Close and Create do.
    return IntentResult::result(makeBrowserWindowEntity(*focused, runner->targetContext));
}

} // namespace navorel
