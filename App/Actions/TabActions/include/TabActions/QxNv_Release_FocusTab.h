#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Focus Browser Tab: makes the given tab the active one of its window, brings
// the window to the front, activates the tab's browser and answers the tab.
class QxNv_Release_FocusTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_FocusTab";

    // The browser is always the tab's own, so there is no browser parameter.
    Parameter<BrowserTabEntity> targetTab{{
        .name = "targetTab",
        .title = {"intent.general.parameter.targetTab.title", "Specific browser tab", "Title of a tab parameter"},
        .description = LocalizedText{"intent.FocusTab.parameter.targetTab.description",
                                     "The browser tab that should be made the active one.",
                                     "Help text of the tab that Focus Browser Tab brings forward"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.targetTab.requestValueDialog",
                                            "Please provide the target tab",
                                            "Question when a tab action has no tab to work on"},
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetTab}; }
    std::expected<IntentResult, IntentError> perform() override;

    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
