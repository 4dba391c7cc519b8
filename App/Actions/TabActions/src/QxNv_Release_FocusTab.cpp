/*
 * The Focus Browser Tab action finds a given tab by its id, brings the tab and its window forward
 * with focusTabAndWindow, and returns the tab's data. There is no tab choice here. The tab's own
 * targetContext, not a browser parameter, decides where the script runs.
 */
#include "TabActions/QxNv_Release_FocusTab.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_FocusTab::title() const {
    return {"intent.FocusTab.title", "Focus Browser Tab", "Name of the action that brings a browser tab forward"};
}

ParameterSummary QxNv_Release_FocusTab::parameterSummary() const {
    return ParameterSummary::sentence("intent.FocusTab.parameterSummary ", "Focus ${targetTab}", {&targetTab});
}

// targetTab is used directly, not through an optional, so these lines always work on the given
// tab's id.
std::vector<std::string> QxNv_Release_FocusTab::applescriptLines() const {
    return {windowCountGuardSnippet(), specificTabLookupLines(targetTab.value()) +
                                           "\n"
                                           "my focusTabAndWindow(nativeTab, nativeWindow)\n"
                                           "\n"
                                           "return success(my makeBrowserTabData(nativeTab, nativeWindow, null))"};
}

std::expected<IntentResult, IntentError> QxNv_Release_FocusTab::perform() {
    // The runner is built for the tab's own browser, so a separate browser choice cannot send the
    // lookup to a different browser.
    auto runner = startActionRunner(applescriptLines(), targetTab.value().targetContext);
    const auto focused = runner->runReturningTabData();
    if (!focused) return std::unexpected(actionError(focused.error()));
    // The tab names its browser; the entity keeps that browser.
    return IntentResult::result(makeBrowserTabEntity(*focused, targetTab.value().targetContext));
}

} // namespace navorel
