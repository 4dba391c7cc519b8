/*
 * Get Form Field Value: reads a form field's value in the chosen tab and returns it as text. The
 * page script answers either the value alone or, when the lookup throws, null followed by the
 * error text; perform tells the two apart by the count of texts.
 */
#include "ElementActions/QxNv_Release_GetFormFieldValue.h"

#include "PageActions/PageActionFrame.h"
#include "TabActions/BrowserActionFrame.h"
#include "RunningAppleScript/JavascriptError.h"

namespace navorel {

// Reuses the shared form field definition under its own name and title, then moves the description
// and dialog to this action's keys while their English texts stay the same.
ParameterDefinition<std::string> QxNv_Release_GetFormFieldValue::fieldTargetSpecParameter() {
    auto definition = targetFieldParameter();
    definition.name = "fieldTargetSpec";
    definition.title = {"intent.GetFormFieldValue.parameter.fieldTargetSpec.title", "Form field",
                        "Title of the form field whose value is read"};
    // Both optionals are set by targetFieldParameter, so these arrows reach real values.
    definition.description->key = "intent.GetFormFieldValue.parameter.fieldTargetSpec.description";
    definition.requestValueDialog->key = "intent.GetFormFieldValue.parameter.fieldTargetSpec.requestValueDialog";
    return definition;
}

LocalizedText QxNv_Release_GetFormFieldValue::title() const {
    return {"intent.GetFormFieldValue.title", "Get Form Field Value",
            "Name of the action that reads the value of a form field of a web page"};
}

ParameterSummary QxNv_Release_GetFormFieldValue::parameterSummary() const {
    using S = ParameterSummary;
    return S::switchOn(
        tabSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence("intent.GetFormFieldValue.parameterSummary.tabSelection.specificTab ",
                                  "Get value of form field ${formFieldSelection} ${fieldTargetSpec} in ${tabSelection} "
                                  "${targetTab}",
                                  {&fieldTargetSpec, &formFieldSelection, &tabSelection, &targetTab}))},
        S::sentence("intent.GetFormFieldValue.parameterSummary.tabSelection.defaultCase ",
                    "Get value of form field ${formFieldSelection} ${fieldTargetSpec} in ${tabSelection} of "
                    "${targetContext}",
                    {&fieldTargetSpec, &formFieldSelection, &tabSelection, &targetContext}));
}

std::string QxNv_Release_GetFormFieldValue::javascriptText() const {
    // A selector the page refuses throws; caught here it answers two texts
    // (a field's value is always one), so it cannot pass for a value.
    return "try {\n" +
           returnedInList("getFormFieldValue(\n    " + rawStringLiteral(fieldTargetSpec.value()) + ",\n    \"" +
                          rawValue(formFieldSelection.value()) + "\"\n  )") +
           "\n} catch (error) {\n  return [null, `${error}`]\n}";
}

// A failed run is passed on unchanged before the answer is looked at.
std::expected<IntentResult, IntentError> QxNv_Release_GetFormFieldValue::perform() {
    const auto answer = runPageAction({tabSelection, targetTab, targetContext},
                                      {.requiredText = &fieldTargetSpec,
                                       .javascript = [this] { return javascriptText(); }});
    if (!answer) return std::unexpected(answer.error());
    // Two texts only come from the catch branch; its second text, the thrown error, becomes a
    // syntax exception error.
    if (answer->texts.size() == 2) {
        return std::unexpected(actionError(JavascriptError::syntaxException(answer->texts.back())));
    }
    // Passed on as the page read it, untrimmed.
    return IntentResult::result(answer->texts.front());
}

} // namespace navorel
