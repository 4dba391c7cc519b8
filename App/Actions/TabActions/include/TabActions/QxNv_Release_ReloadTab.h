#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>

namespace navorel {

// Reload Browser Tab: reloads the page of the front tab or of a given tab by
// running one statement in it; answers nothing.
class QxNv_Release_ReloadTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_ReloadTab";

    // The statement the tab runs.
    static constexpr std::string_view reloadJavascript = "document.location.reload()";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The script that runs the statement in the chosen tab and waits for its
    // result; a specific tab must be set.
    std::string applescriptPayload() const;
};

} // namespace navorel
