/*
 * Focus Form Field: builds a page script that calls focusFormField with the field descriptor and
 * the lookup choice, runs it in the chosen tab and answers whether the page replied true.
 */
#include "ElementActions/QxNv_Release_FocusFormField.h"

#include "PageActions/PageActionFrame.h"

namespace navorel {

LocalizedText QxNv_Release_FocusFormField::title() const {
    return {"intent.FocusFormField.title", "Focus Form Field",
            "Name of the action that moves the keyboard focus to a form field of a web page"};
}

ParameterSummary QxNv_Release_FocusFormField::parameterSummary() const {
    using S = ParameterSummary;
    // Only a specific tab names targetTab in the sentence; every other choice names the target
    // context instead.
    return S::switchOn(
        tabSelection,
        {S::whenValue(TabSelectionOption::specificTab,
                      S::sentence("intent.FocusFormField.parameterSummary.tabSelection.specificTab ",
                                  "Focus form field ${formFieldSelection} ${targetField} in ${tabSelection} ${targetTab}",
                                  {&formFieldSelection, &tabSelection, &targetField, &targetTab}))},
        S::sentence("intent.FocusFormField.parameterSummary.tabSelection.defaultCase ",
                    "Focus form field ${formFieldSelection} ${targetField} in ${tabSelection} of ${targetContext}",
                    {&formFieldSelection, &tabSelection, &targetContext, &targetField}));
}

std::string QxNv_Release_FocusFormField::javascriptText() const {
    // The descriptor goes in as a String.raw literal and the lookup choice as a double-quoted raw
    // value, so a descriptor of #email gives return [ focusFormField(String.raw`#email`, "…") ].
    return returnedInList("focusFormField(\n    " + rawStringLiteral(targetField.value()) + ",\n    \"" +
                          rawValue(formFieldSelection.value()) + "\"\n  )");
}

std::expected<IntentResult, IntentError> QxNv_Release_FocusFormField::perform() {
    const auto answer = runPageAction({tabSelection, targetTab, targetContext},
                                      {.requiredText = &targetField,
                                       .javascript = [this] { return javascriptText(); }});
    if (!answer) return std::unexpected(answer.error());
    return IntentResult::result(answeredTrue(answer->texts));
}

} // namespace navorel
