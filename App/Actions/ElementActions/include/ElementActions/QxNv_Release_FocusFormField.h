#pragma once

#include "ElementActions/FormFieldParameters.h"
#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Focus Form Field: moves the keyboard focus to the first element of the page
// that the descriptor names and answers whether there was one.
class QxNv_Release_FocusFormField final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_FocusFormField";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<FormFieldSelectionOption> formFieldSelection{formFieldSelectionParameter()};
    Parameter<std::string> targetField{targetFieldParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &formFieldSelection, &targetField};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // What runs in the page.
    std::string javascriptText() const;
};

} // namespace navorel
