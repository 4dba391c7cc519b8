#pragma once

#include "ElementActions/FormFieldParameters.h"
#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Set Form Field Value: gives the first element of the page that the
// descriptor names a new value the way a person would, optionally fires its
// change event and submits its form; answers whether the field was set and
// pauses only then.
class QxNv_Release_SetFormFieldValue final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SetFormFieldValue";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<FormFieldSelectionOption> formFieldSelection{formFieldSelectionParameter()};
    Parameter<std::string> targetField{targetFieldParameter()};
    Parameter<std::string> newValue{newValueParameter()};
    Parameter<bool> shouldFireChangeEvent{shouldFireChangeEventParameter()};
    Parameter<bool> shouldSubmitParentForm{shouldSubmitParentFormParameter()};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection,          &targetTab,
                &formFieldSelection, &targetField,       &newValue,
                &shouldFireChangeEvent, &shouldSubmitParentForm, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // What runs in the page.
    std::string javascriptText() const;

private:
    static ParameterDefinition<std::string> newValueParameter();
};

} // namespace navorel
