#pragma once

#include "BrowserHandling/BrowserWindowEntity.h"
#include "Intents/AppIntent.h"
#include "TabActions/ActionNaming.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// What tells apart the actions that do one thing to a given window and
// answer that window. The browser is always the window's own, so they have
// no browser parameter.
struct GivenWindowActionRow {
    ActionNaming naming;
    std::string_view summaryVerb;  // the summary reads "<verb> ${targetWindow}"
    std::string_view windowDescription;
    // The action's own lines, run once REQUESTED_WINDOW holds the window;
    // they answer success with the window's record.
    std::string_view windowLines;
};

// What a row gives its action.
ParameterDefinition<BrowserWindowEntity> givenWindowParameter(const GivenWindowActionRow& row);
ParameterSummary givenWindowActionSummary(const GivenWindowActionRow& row,
                                          const Parameter<BrowserWindowEntity>& targetWindow);
// The lines that find the window by its own identifier (failure code 7 when
// the browser has no such window), then the row's lines.
std::vector<std::string> givenWindowActionLines(const GivenWindowActionRow& row, const BrowserWindowEntity& window);
std::expected<IntentResult, IntentError> performGivenWindowAction(const GivenWindowActionRow& row,
                                                                  const BrowserWindowEntity& window);

// The action a row describes.
template <const GivenWindowActionRow& row>
class GivenWindowAction final : public AppIntent {
public:
    static constexpr std::string_view typeName = row.naming.typeName;

    Parameter<BrowserWindowEntity> targetWindow{givenWindowParameter(row)};

    LocalizedText title() const override { return actionTitle(row.naming); }
    ParameterSummary parameterSummary() const override { return givenWindowActionSummary(row, targetWindow); }
    std::vector<ParameterBase*> parameters() override { return {&targetWindow}; }
    std::expected<IntentResult, IntentError> perform() override {
        return performGivenWindowAction(row, targetWindow.value());
    }

    std::vector<std::string> applescriptLines() const { return givenWindowActionLines(row, targetWindow.value()); }
};

// An action of this kind joins with one row here, its `using` line and its
// line in the action catalog.

// Close Browser Window: closes the window and answers it as it was just
// before it closed. The record is read before the window goes, so the
// answer still names its tabs and its identifier.
inline constexpr GivenWindowActionRow closeWindowRow{
    .naming = {.typeName = "QxNv_Release_CloseWindow",
               .name = "CloseWindow",
               .title = "Close Browser Window",
               .titleComment = "Name of the action that closes a browser window"},
    .summaryVerb = "Close",
    .windowDescription = "The window that should be closed.",
    .windowLines = "set windowData to my makeBrowserWindowData(REQUESTED_WINDOW)\n"
                   "close REQUESTED_WINDOW\n"
                   "\n"
                   "return success(windowData)",
};

// Focus Browser Window: makes the window its browser's front window,
// activates the browser and answers the window as it is then. The record is
// read after the window came forward, so it describes the browser's front
// window.
inline constexpr GivenWindowActionRow focusWindowRow{
    .naming = {.typeName = "QxNv_Release_FocusWindow",
               .name = "FocusWindow",
               .title = "Focus Browser Window",
               .titleComment = "Name of the action that brings a browser window to the front"},
    .summaryVerb = "Focus",
    .windowDescription = "The window that should be made the active one.",
    .windowLines = "set index of REQUESTED_WINDOW to 1\n"
                   "activate\n"
                   "\n"
                   "return success(my makeBrowserWindowData(REQUESTED_WINDOW))",
};

using QxNv_Release_CloseWindow = GivenWindowAction<closeWindowRow>;
using QxNv_Release_FocusWindow = GivenWindowAction<focusWindowRow>;

} // namespace navorel
