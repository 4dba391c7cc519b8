/*
 * Shared building blocks for window actions described by a GivenWindowActionRow, where the row
 * supplies the text-key naming, the parameter's help text, the summary verb and the script body. A
 * caller builds the window parameter and the summary from the row. performGivenWindowAction runs
 * the row's lines after the snippet that finds the given window. It then turns the answered record
 * into a window entity.
 */
#include "WindowActions/GivenWindowActions.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

// The title and description keys share one stem taken from the row's naming, while the question
// asked when no window is given uses a single general key for every row.
ParameterDefinition<BrowserWindowEntity> givenWindowParameter(const GivenWindowActionRow& row) {
    const std::string stem = actionTextKey(row.naming, "parameter.targetWindow.");
    return {
        .name = "targetWindow",
        .title = {stem + "title", "Browser window", "Title of the window an action works on"},
        .description = LocalizedText{stem + "description", std::string(row.windowDescription),
                                     "Help text of the window an action works on"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.targetWindow.requestValueDialog",
                                            "Please provide the target window",
                                            "Question when a window action has no window to work on"},
    };
}

ParameterSummary givenWindowActionSummary(const GivenWindowActionRow& row,
                                          const Parameter<BrowserWindowEntity>& targetWindow) {
    return ParameterSummary::sentence(actionTextKey(row.naming, "parameterSummary "),
                                      std::string(row.summaryVerb) + " ${targetWindow}", {&targetWindow});
}

// The lookup snippet comes first so that the row's own lines can use the window it found.
std::vector<std::string> givenWindowActionLines(const GivenWindowActionRow& row, const BrowserWindowEntity& window) {
    return {specificWindowSnippet(window.id()), std::string(row.windowLines)};
}

std::expected<IntentResult, IntentError> performGivenWindowAction(const GivenWindowActionRow& row,
                                                                  const BrowserWindowEntity& window) {
    auto runner = startActionRunner(givenWindowActionLines(row, window), window.targetContext);
    const auto answered = runner->runReturningWindowData();
    if (!answered) return std::unexpected(actionError(answered.error()));
    // The entity takes the runner's target context after the run, not the one stored in the given
    // window.
    return IntentResult::result(makeBrowserWindowEntity(*answered, runner->targetContext));
}

} // namespace navorel
