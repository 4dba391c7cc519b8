#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Where Create Empty Browser Tab opens its tab.
enum class CreateTab_WindowTypeOption { frontWindow, newWindow, specificWindow };

template <>
struct AppEnumDefinition<CreateTab_WindowTypeOption> {
    static constexpr std::string_view typeName = "CreateTab_WindowTypeOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<CreateTab_WindowTypeOption>>& allCases();
};

// Create Empty Browser Tab: a new tab in the browser's front window, in a
// given window or in a new window; answers the new tab.
class QxNv_Release_CreateTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_CreateTab";
    using WindowTypeOption = CreateTab_WindowTypeOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::targetWindow)};
    Parameter<WindowTypeOption> windowType{{
        .name = "windowType",
        .title = {"intent.CreateTab.parameter.windowType.title", "Target window",
                  "Title of the choice of window for the new tab"},
        .description = LocalizedText{"intent.CreateTab.parameter.windowType.description",
                                     "Specify which window the tab should be created in. The option \"frontmost "
                                     "window\" will target the currently active window *at the time this action is "
                                     "executed*, \"new window\" will create a new window on the spot, and \"specific "
                                     "window\" will let you target an existing browser window.",
                                     "Help text of the choice of window; quotes the names of its three options"},
        .defaultValue = WindowTypeOption::frontWindow,
    }};
    Parameter<std::optional<BrowserWindowEntity>> targetWindow{targetWindowParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &windowType, &targetWindow}; }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen window; a specific window must be set.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
