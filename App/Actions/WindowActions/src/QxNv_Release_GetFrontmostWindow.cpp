/*
 * Answers the front window of the chosen browser. The script first answers a failure when the
 * browser has no windows, then returns the front window's record. perform turns that record into
 * an entity using the runner's target context.
 */
#include "WindowActions/QxNv_Release_GetFrontmostWindow.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_GetFrontmostWindow::title() const {
    return {"intent.GetFrontmostWindow.title", "Get Frontmost Browser Window",
            "Name of the action that answers a browser's front window"};
}

ParameterSummary QxNv_Release_GetFrontmostWindow::parameterSummary() const {
    return ParameterSummary::sentence("intent.GetFrontmostWindow.parameterSummary ",
                                      "Get the frontmost window of ${targetContext}", {&targetContext});
}

std::vector<std::string> QxNv_Release_GetFrontmostWindow::applescriptLines() const {
    // The guard answers a failure when count of windows is 0, so front window is only read when at
    // least one window exists.
    return {windowCountGuardSnippet(), "return success(my makeBrowserWindowData(front window))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_GetFrontmostWindow::perform() {
    auto runner = startActionRunner(applescriptLines(), targetContext.value());
    const auto front = runner->runReturningWindowData();
    if (!front) return std::unexpected(actionError(front.error()));
    // After the run the runner names the browser that was in front when the
    // user chose the frontmost browser.
    return IntentResult::result(makeBrowserWindowEntity(*front, runner->targetContext));
}

} // namespace navorel
