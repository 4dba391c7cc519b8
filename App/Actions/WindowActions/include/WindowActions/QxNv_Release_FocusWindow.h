#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"
#include "WindowActions/WindowParameter.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Focus Browser Window: makes a given window its browser's front window,
// activates the browser and answers the window as it is then.
class QxNv_Release_FocusWindow final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_FocusWindow";

    // The browser is always the window's own, so there is no browser parameter.
    Parameter<BrowserWindowEntity> targetWindow{
        requiredWindowParameter("FocusWindow", "The window that should be made the active one.")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetWindow}; }
    std::expected<IntentResult, IntentError> perform() override;

    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
