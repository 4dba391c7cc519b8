/*
 * Runs the user's AppleScript lines in a browser. applescriptPayload wraps them between a line
 * that starts RETURN_VALUE as an empty list and a reply that JSON-encodes it. makeActionRunner
 * composes and runs that payload against the target, and the returnValue text of the reply is the
 * action's result. Before a failure is passed on, a host error's line number is rewritten so it
 * counts the user's own lines.
 */
#include "BrowserActions/QxNv_Release_RunAppleScript.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

#include <charconv>

namespace navorel {

namespace {
// The host names lines of the script it ran; the person knows the lines of
// their own script, which follows the one line that starts RETURN_VALUE.
ScriptRunError inTheUsersLines(const ScriptRunError& error, const Scriptacular& runner) {
    // Only script host errors carry a host line number; any other failure passes through
    // unchanged.
    const auto* host = error.as<ScriptHostError>();
    if (!host) return error;
    constexpr std::string_view lineMark = "(line ";
    const std::string& text = host->description;
    // rfind takes the last "(line " in the text, so an earlier mention inside the message is left
    // alone.
    const std::size_t mark = text.rfind(lineMark);
    if (mark == std::string::npos) return error;
    const std::size_t digits = mark + lineMark.size();
    std::size_t composedLine = 0;
    const auto [end, failed] = std::from_chars(text.data() + digits, text.data() + text.size(), composedLine);
    // The digits must be followed by ')'. No digits, a number too large for size_t, or text that
    // ends right after the digits all leave the error as it was.
    if (failed != std::errc() || end == text.data() + text.size() || *end != ')') return error;
    const auto actionLine = runner.applescript.actionLineOf(composedLine, runner.argsSorted, runner.javascript);
    // A mapped line of 1 is the prepended RETURN_VALUE line and none means no payload line at all,
    // so there is no user line to name.
    if (!actionLine || *actionLine < 2) return error;
    std::string described = text;
    described.replace(digits, static_cast<std::size_t>(end - (text.data() + digits)), std::to_string(*actionLine - 1));
    return ScriptHostError{std::move(described)};
}
} // namespace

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
    if (!answer) return std::unexpected(actionError(inTheUsersLines(answer.error(), *runner)));
    return IntentResult::result(answer->returnValue);
}

} // namespace navorel
