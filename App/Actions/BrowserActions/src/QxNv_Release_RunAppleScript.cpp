#include "BrowserActions/QxNv_Release_RunAppleScript.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_RunAppleScript::title() const {
    return {"intent.RunAppleScript.title", "Run AppleScript", "Name of the action that runs the user's AppleScript in a browser"};
}

ParameterSummary QxNv_Release_RunAppleScript::parameterSummary() const {
    return ParameterSummary::sentence("intent.RunAppleScript.parameterSummary ", "Run ${script} in ${targetContext}",
                                      {&script, &targetContext});
}

std::string QxNv_Release_RunAppleScript::applescriptPayload() const {
    return "set RETURN_VALUE to {}\n" + script.value() + "\nreturn my success({returnValue: my jsonStringify(RETURN_VALUE)})";
}

std::expected<IntentResult, IntentError> QxNv_Release_RunAppleScript::perform() {
    activateDelayedShutdownForAction();

    auto runner = makeActionRunner({applescriptPayload()}, targetContext.value());
    const auto answer = runner->runReturningPlaygroundData();
    if (!answer) return std::unexpected(actionError(answer.error()));
    return IntentResult::result(answer->returnValue);
}

} // namespace navorel
