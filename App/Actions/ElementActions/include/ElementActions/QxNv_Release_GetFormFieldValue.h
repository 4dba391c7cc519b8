#pragma once

#include "ElementActions/FormFieldParameters.h"
#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Get Form Field Value: the current value of the first element of the page
// that the descriptor names, as text; empty when there is none.
class QxNv_Release_GetFormFieldValue final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetFormFieldValue";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<FormFieldSelectionOption> formFieldSelection{formFieldSelectionParameter()};
    Parameter<std::string> fieldTargetSpec{fieldTargetSpecParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &formFieldSelection, &fieldTargetSpec};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // What runs in the page.
    std::string javascriptText() const;

private:
    static ParameterDefinition<std::string> fieldTargetSpecParameter();
};

} // namespace navorel
