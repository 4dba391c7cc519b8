#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string_view>

namespace navorel {

// Get Browser Reference: the chosen browser as a concrete target. The
// frontmost-browser choice becomes the supported browser in front now; any
// other browser comes back as chosen, running or not.
class QxNv_Release_GetBrowserReference final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetBrowserReference";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext}; }
    std::expected<IntentResult, IntentError> perform() override;
};

} // namespace navorel
