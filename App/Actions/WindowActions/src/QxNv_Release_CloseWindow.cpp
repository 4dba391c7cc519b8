/*
 * Closes one chosen browser window and answers a description of it that was read before it closed.
 * The script finds the window by its identifier, reads its record, closes it and returns that
 * record. perform runs the script against the browser the window came from and turns the answer
 * into a window entity.
 */
#include "WindowActions/QxNv_Release_CloseWindow.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_CloseWindow::title() const {
    return {"intent.CloseWindow.title", "Close Browser Window", "Name of the action that closes a browser window"};
}

ParameterSummary QxNv_Release_CloseWindow::parameterSummary() const {
    return ParameterSummary::sentence("intent.CloseWindow.parameterSummary ", "Close ${targetWindow}", {&targetWindow});
}

std::vector<std::string> QxNv_Release_CloseWindow::applescriptLines() const {
    // The record is read before the window goes, so the answer still names
    // its tabs and its identifier.
    return {requestedWindowLines(targetWindow.value()),
            "set windowData to my makeBrowserWindowData(REQUESTED_WINDOW)\n"
            "close REQUESTED_WINDOW\n"
            "\n"
            "return success(windowData)"};
}

std::expected<IntentResult, IntentError> QxNv_Release_CloseWindow::perform() {
    // Called before the runner is made, as Create and Focus also do.
    activateDelayedShutdownForAction();

    auto runner = makeActionRunner(applescriptLines(), targetWindow.value().targetContext);
    const auto closed = runner->runReturningWindowData();
    // A failure answered by the script comes back from the runner as an error and is passed on as
    // an action error.
    if (!closed) return std::unexpected(actionError(closed.error()));
    return IntentResult::result(makeBrowserWindowEntity(*closed, runner->targetContext));
}

} // namespace navorel
