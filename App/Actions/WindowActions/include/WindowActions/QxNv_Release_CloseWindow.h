#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"
#include "WindowActions/WindowParameter.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Close Browser Window: closes a given window and answers it as it was just
// before it closed.
class QxNv_Release_CloseWindow final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_CloseWindow";

    // The browser is always the window's own, so there is no browser parameter.
    Parameter<BrowserWindowEntity> targetWindow{
        requiredWindowParameter("CloseWindow", "The window that should be closed.")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetWindow}; }
    std::expected<IntentResult, IntentError> perform() override;

    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
