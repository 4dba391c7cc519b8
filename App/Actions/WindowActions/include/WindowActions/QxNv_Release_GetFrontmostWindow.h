/*
 * Declares an action with one parameter, the browser to ask; `parameters()` hands on only that
 * parameter, and its title, summary, run and script lines are declared here without bodies.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Get Frontmost Browser Window: the browser's own front window.
class QxNv_Release_GetFrontmostWindow final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetFrontmostWindow";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext}; }
    std::expected<IntentResult, IntentError> perform() override;

    // Takes no arguments, since the chosen browser is the action's only input.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
