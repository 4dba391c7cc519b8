/*
 * Set Form Field Value: sets one form field in the chosen tab, optionally firing its change event
 * and submitting its form, and answers whether the page reported success. Only on success does it
 * then pause for the chosen number of seconds before returning true.
 */
#include "ElementActions/QxNv_Release_SetFormFieldValue.h"

#include "PageActions/PageActionFrame.h"

namespace navorel {

// Carries no default; its help text tells how text, number, radio and checkbox fields read the
// value.
ParameterDefinition<std::string> QxNv_Release_SetFormFieldValue::newValueParameter() {
    return {
        .name = "newValue",
        .title = {"intent.SetFormFieldValue.parameter.newValue.title", "Value", "Title of the value a form field gets"},
        .description = LocalizedText{
            "intent.SetFormFieldValue.parameter.newValue.description",
            "For a text or number field, the value will be inserted as is. For radio buttons, the radio with the "
            "specified value is selected. For a checkbox, a value of '1', 'checked', 'enabled', 'on', 'true' or 'yes' "
            "will enable it, anything else will disable it. ('checked' is the canonical value, the rest exist for "
            "your convenience.)",
            "Help text of the value a form field gets; keep the quoted words unchanged"},
        .requestValueDialog = LocalizedText{"intent.SetFormFieldValue.parameter.newValue.requestValueDialog",
                                            "Please specify the new value",
                                            "Question when Set Form Field Value has no value"},
        .inputOptions = pageTextInputOptions(),
    };
}

LocalizedText QxNv_Release_SetFormFieldValue::title() const {
    return {"intent.SetFormFieldValue.title", "Set Form Field Value",
            "Name of the action that sets the value of a form field of a web page"};
}

ParameterSummary QxNv_Release_SetFormFieldValue::parameterSummary() const {
    using S = ParameterSummary;
    // The two switches and the pause are left out of the sentence and listed as further
    // parameters, shared by both cases.
    const std::vector<const ParameterBase*> others{&shouldFireChangeEvent, &shouldSubmitParentForm,
                                                   &pauseAfterSucessInSeconds};
    return S::switchOn(
        tabSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence("intent.SetFormFieldValue.parameterSummary.tabSelection.specificTab ",
                                  "Set form field ${formFieldSelection} ${targetField} to ${newValue} in "
                                  "${tabSelection} ${targetTab}",
                                  {&formFieldSelection, &newValue, &tabSelection, &targetField, &targetTab}, others))},
        S::sentence("intent.SetFormFieldValue.parameterSummary.tabSelection.defaultCase ",
                    "Set form field ${formFieldSelection} ${targetField} to ${newValue} in ${tabSelection} of "
                    "${targetContext}",
                    {&formFieldSelection, &newValue, &tabSelection, &targetContext, &targetField}, others));
}

std::string QxNv_Release_SetFormFieldValue::javascriptText() const {
    // Argument order is field descriptor, lookup choice, new value, change switch, submit switch;
    // the two texts go in as String.raw literals and the switches as bare true or false. For
    // example #q, a value of hello and both switches off give setFormFieldValue(String.raw`#q`,
    // "…", String.raw`hello`, false, false) inside return [ ].
    std::string call = "setFormFieldValue(\n    ";
    call += rawStringLiteral(targetField.value());
    call += ",\n    \"";
    call += rawValue(formFieldSelection.value());
    call += "\",\n    ";
    call += rawStringLiteral(newValue.value());
    call += ",\n    ";
    call += javascriptBoolean(shouldFireChangeEvent.value());
    call += ",\n    ";
    call += javascriptBoolean(shouldSubmitParentForm.value());
    call += "\n  )";
    return returnedInList(call);
}

std::expected<IntentResult, IntentError> QxNv_Release_SetFormFieldValue::perform() {
    // Only the field must be named; an empty value clears the field.
    const auto answer = runPageAction({tabSelection, targetTab, targetContext},
                                      {.requiredText = &targetField,
                                       .javascript = [this] { return javascriptText(); }});
    if (!answer) return std::unexpected(answer.error());
    // A false or unexpected answer returns false at once, skipping the pause.
    if (!answeredTrue(answer->texts)) return IntentResult::result(false);
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result(true);
}

} // namespace navorel
