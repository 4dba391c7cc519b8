/*
 * Answers a browser reference. A browser the user chose comes back unchanged. Only the focussed
 * placeholder is resolved, by detecting the frontmost browser, and a failed detection becomes the
 * action's error.
 */
#include "BrowserActions/QxNv_Release_GetBrowserReference.h"

#include "Lifecycle/DelayedShutdown.h"
#include "RunningAppleScript/FrontmostBrowserDetection.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_GetBrowserReference::title() const {
    return {"intent.GetBrowserReference.title", "Get Browser Reference",
            "Name of the action that answers a browser, the frontmost one resolved"};
}

ParameterSummary QxNv_Release_GetBrowserReference::parameterSummary() const {
    return ParameterSummary::sentence("intent.GetBrowserReference.parameterSummary ", "Get reference to ${targetContext}",
                                      {&targetContext});
}

std::expected<IntentResult, IntentError> QxNv_Release_GetBrowserReference::perform() {
    // Requested before either branch, so a chosen browser that runs no script still asks for the
    // delayed shutdown.
    activateDelayedShutdownForAction();

    if (targetContext.value() != TargetContext::focussed()) return IntentResult::result(targetContext.value());
    const auto frontmost = detectFrontmostBrowser();
    // Every detection failure, another app in front or a detection that could not run, surfaces
    // through this one error path.
    if (!frontmost) return std::unexpected(actionError(frontmost.error()));
    return IntentResult::result(*frontmost);
}

} // namespace navorel
