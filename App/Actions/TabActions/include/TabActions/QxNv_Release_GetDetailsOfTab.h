#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Get Details of Browser Tab: the front tab or a given tab with its page's
// HTML, visible text and selection.
class QxNv_Release_GetDetailsOfTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetDetailsOfTab";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &tabSelection, &targetTab}; }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen tab; a specific tab must be set.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
