/*
 * Builds the required target-window parameter shared by actions that act on one window, and the
 * script lines that look that window up. The keys are derived from the action name: CloseWindow
 * gives intent.CloseWindow.parameter.targetWindow.title, which the tests expect.
 */
#include "WindowActions/WindowParameter.h"

#include "RunningAppleScript/ActionPreludeSnippets.h"

namespace navorel {

ParameterDefinition<BrowserWindowEntity> requiredWindowParameter(std::string_view action, std::string description) {
    const std::string stem = "intent." + std::string(action) + ".parameter.targetWindow.";
    return {
        .name = "targetWindow",
        .title = {stem + "title", "Browser window", "Title of the window an action works on"},
        .description = LocalizedText{stem + "description", std::move(description),
                                     "Help text of the window an action works on"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.targetWindow.requestValueDialog",
                                            "Please provide the target window",
                                            "Question when a window action has no window to work on"},
    };
}

// Only window.id() goes into the snippet. The tests show that an id holding a quote stays inside
// one string literal.
std::string requestedWindowLines(const BrowserWindowEntity& window) { return specificWindowSnippet(window.id()); }

} // namespace navorel
