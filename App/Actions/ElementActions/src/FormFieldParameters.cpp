/*
 * Builds the parameter definitions shared by the form field actions: how a field is looked up, the
 * field descriptor itself, and the switches for firing the change event and submitting the parent
 * form. Each call returns a fresh definition, so an action can take one and alter its own copy, as
 * Get Form Field Value does with the field descriptor.
 */
#include "ElementActions/FormFieldParameters.h"

#include "PageActions/PageActionFrame.h"

namespace navorel {

namespace {
// Reference addresses joined into the English help texts below, whose translator notes ask that
// they be kept.
constexpr std::string_view changeEventReference = "https://developer.mozilla.org/en-US/docs/Web/API/HTMLElement/change_event";
constexpr std::string_view submitEventReference = "https://developer.mozilla.org/en-US/docs/Web/API/HTMLFormElement/submit_event";
constexpr std::string_view cssSelectorReference = "https://developer.mozilla.org/en-US/docs/Web/CSS/CSS_selectors";
} // namespace

// Defaults to the name attribute, so an action that leaves the choice untouched looks the field up
// by name.
ParameterDefinition<FormFieldSelectionOption> formFieldSelectionParameter() {
    return {
        .name = "formFieldSelection",
        .title = {"intent.general.parameter.formFieldSelection.title", "Match form field",
                  "Title of the choice of how a form field is looked up"},
        .description = LocalizedText{"intent.general.parameter.formFieldSelection.description",
                                     "Select how the form field should be looked up, either by the field's `name` or "
                                     "`id` attribute, or by a CSS selector (see " +
                                         std::string(cssSelectorReference) + " for more info).",
                                     "Help text of the choice of how a form field is looked up; keep `name`, `id` and the link"},
        .defaultValue = FormFieldSelectionOption::elementNameAttribute,
    };
}

// Has no default value but a request dialog; both description and requestValueDialog must stay
// set, because Get Form Field Value rewrites their keys through the optional's arrow operator.
ParameterDefinition<std::string> targetFieldParameter() {
    return {
        .name = "targetField",
        .title = {"intent.general.parameter.targetField.title", "Form field", "Title of the form field parameter"},
        .description = LocalizedText{"intent.general.parameter.targetField.description",
                                     "The form field descriptor, i.e. either the field's `name` or `id` attribute, or "
                                     "a CSS selector, depending on what's selected in \u27e8Match form field\u27e9.",
                                     "Help text of the form field parameter; keep \u27e8Match form field\u27e9 unchanged"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.targetField.requestValueDialog",
                                            "Please specify the form field",
                                            "Question when a form field action has no field descriptor"},
        .inputOptions = pageTextInputOptions(),
    };
}

// Off by default; when on, the setting reaches the page script as the bare JavaScript word true
// through javascriptBoolean.
ParameterDefinition<bool> shouldFireChangeEventParameter() {
    return {
        .name = "shouldFireChangeEvent",
        .title = {"intent.general.parameter.shouldFireChangeEvent.title", "Trigger field's `change` event",
                  "Title of the switch that fires a form field's change event; keep `change`"},
        .description = LocalizedText{"intent.general.parameter.shouldFireChangeEvent.description",
                                     "Fires the HTMLElement's `change` event on each field after changing it. (See " +
                                         std::string(changeEventReference) + " for more info.)",
                                     "Help text of the switch that fires a form field's change event; keep `change` and the link"},
        .defaultValue = false,
    };
}

// Off by default; its help text warns that only the last field's form is submitted and that a
// page's Content Security Policy can stop scripted submission.
ParameterDefinition<bool> shouldSubmitParentFormParameter() {
    return {
        .name = "shouldSubmitParentForm",
        .title = {"intent.general.parameter.shouldSubmitParentForm.title", "Submit parent form",
                  "Title of the switch that submits the form of the last field set"},
        .description = LocalizedText{
            "intent.general.parameter.shouldSubmitParentForm.description",
            "Fires the HTMLElement `submit` event on the last field's parent form. (See " +
                std::string(submitEventReference) +
                " for more info.)\n\nPrerequisites: The field could be found and set, and the parent `<form>` element "
                "exists.\n\n\U0001F514 **Note**: Depending on the page's Content Security Policy directives, sending "
                "the form via scripting might not work.",
            "Help text of the switch that submits the form of the last field set; keep the link and the Markdown"},
        .defaultValue = false,
    };
}

} // namespace navorel
