#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Close Browser Tab: closes the front tab of the browser or a given tab and
// answers the closed tab, whose own identifier is "0".
class QxNv_Release_CloseTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_CloseTab";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter(false)};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &tabSelection, &targetTab}; }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen tab; a specific tab must be set.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
