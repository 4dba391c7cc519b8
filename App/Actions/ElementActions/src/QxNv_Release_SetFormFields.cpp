/*
 * Set Form Fields From Dictionary: reads a JSON file, checks and re-encodes it, and passes it to a
 * page script that sets many form fields at once in the chosen tab. It also supplies the display
 * texts for the key lookup choice and the error reporting for a dictionary that can't be read or
 * written. perform builds the script lazily inside runPageAction, turns a dictionary error into an
 * ActionError, and pauses only after the page answers true.
 */
#include "ElementActions/QxNv_Release_SetFormFields.h"
#include "BoundedJSON/BoundedJSON.h"

#include "CodableExtensions/JSONEncoder.h"
#include "Localization/Localization.h"
#include "Intents/OptionTexts.h"
#include "PageActions/PageActionFrame.h"

namespace navorel {


namespace {

// Option texts are keyed under this name rather than the enum's own type name.
constexpr std::string_view selectionTextsName = "SetFormFields.FormFieldsSelectionOption";

} // namespace

LocalizedText AppEnumDefinition<SetFormFields_FormFieldsSelectionOption>::typeDisplayRepresentation() {
    return optionTypeText(selectionTextsName, "Match form fields",
                                          "Name of the choice of how the keys of a dictionary find form fields");
}

const std::vector<AppEnumCase<SetFormFields_FormFieldsSelectionOption>>&
AppEnumDefinition<SetFormFields_FormFieldsSelectionOption>::allCases() {
    using enum SetFormFields_FormFieldsSelectionOption;
    // Built once and shared by every caller; the three cases tell how the dictionary keys are
    // read: as name attributes, id attributes or CSS selectors.
    static const std::vector<AppEnumCase<SetFormFields_FormFieldsSelectionOption>> cases{
        optionCase(selectionTextsName, elementNameAttribute, "elementNameAttribute", "elements' `name` attributes",
                   "The dictionary keys are the name attributes of the fields; keep `name`"),
        optionCase(selectionTextsName, elementIDAttribute, "elementIDAttribute", "elements' `id` attributes",
                   "The dictionary keys are the id attributes of the fields; keep `id`"),
        optionCase(selectionTextsName, cssSelector, "cssSelector", "CSS selectors",
                   "The dictionary keys are CSS selectors that find the fields"),
    };
    return cases;
}

// These four functions give FormFieldsDictionaryError its type name, case name, numeric code and
// message; perform copies all but the code into an ActionError.
std::string_view errorTypeName(const FormFieldsDictionaryError&) { return "FormFieldsDictionaryError"; }

std::string_view errorCaseName(const FormFieldsDictionaryError& error) {
    // unreadable breaks out of the switch to the shared return below, so a name comes back for
    // every case.
    switch (error.kind) {
    case FormFieldsDictionaryError::Case::unwritable: return "unwritable";
    case FormFieldsDictionaryError::Case::unreadable: break;
    }
    return "unreadable";
}

// The code is the case's underlying enum value, so reordering the cases changes the codes.
std::int64_t errorCode(const FormFieldsDictionaryError& error) { return static_cast<std::int64_t>(error.kind); }

// Messages are localized under keys that end in the case names.
std::string errorDescription(const FormFieldsDictionaryError& error) {
    switch (error.kind) {
    case FormFieldsDictionaryError::Case::unwritable:
        return localized("error.FormFieldsDictionaryError.unwritable",
                         "The dictionary couldn\u2019t be passed to the page because it holds values JSON can\u2019t "
                         "carry.",
                         "Set Form Fields From Dictionary reports this when the dictionary cannot be written as JSON");
    case FormFieldsDictionaryError::Case::unreadable: break;
    }
    return localized("error.FormFieldsDictionaryError.unreadable",
                     "The data couldn\u2019t be read because it isn\u2019t in the correct format.",
                     "Set Form Fields From Dictionary reports this when its file is no JSON dictionary or array");
}

std::expected<std::string, FormFieldsDictionaryError> formFieldsJSONText(std::string_view fileBytes) {
    // The user's order decides which field is typed into first and which
    // one submits, so the members keep it.
    const auto parsed = parseBoundedOrderedJSON(fileBytes);
    // Only a container can name fields; a bare value is refused as the
    // system's JSON reader refuses fragments.
    if (parsed.is_discarded() || (!parsed.is_object() && !parsed.is_array())) {
        return std::unexpected(FormFieldsDictionaryError{FormFieldsDictionaryError::Case::unreadable});
    }
    // The text later spliced into the page script is the encoder's output, not the file's bytes.
    auto written = JSONEncoder{}.encode(parsed);
    if (!written) return std::unexpected(FormFieldsDictionaryError{FormFieldsDictionaryError::Case::unwritable});
    return std::move(*written);
}

// Defaults to name attributes, like the single-field lookup.
ParameterDefinition<SetFormFields_FormFieldsSelectionOption> QxNv_Release_SetFormFields::formFieldsSelectionParameter() {
    return {
        .name = "formFieldsSelection",
        .title = {"intent.SetFormFields.parameter.formFieldsSelection.title", "Dictionary key type",
                  "Title of the choice of how the dictionary keys find form fields"},
        .description = LocalizedText{"intent.SetFormFields.parameter.formFieldsSelection.description",
                                     "The dictionary keys specify the form fields to set. This option says how the "
                                     "keys should be used when looking up the fields: Do they correspond to the "
                                     "fields' `name` attributes, or their `id` attributes, or are they CSS selectors?",
                                     "Help text of the choice of how the dictionary keys find form fields"},
        .defaultValue = FormFieldsSelectionOption::elementNameAttribute,
    };
}

// Accepts files of type public.json; its help text states that values other than the described
// ones, such as nested dictionaries, are ignored.
ParameterDefinition<IntentFile> QxNv_Release_SetFormFields::inputDictParameter() {
    return {
        .name = "inputDict",
        .title = {"intent.SetFormFields.parameter.inputDict.title", "Dictionary",
                  "Title of the dictionary of form fields and their values"},
        .description = LocalizedText{
            "intent.SetFormFields.parameter.inputDict.description",
            "Pass in a Shortcuts Dictionary here which represents a list of form fields and the values they should be "
            "set to.\n\n"
            "The dictionary keys are used as form field descriptors, i.e. either the field's `name` or `id` "
            "attribute, or a CSS selector, depending on what's selected in \u27e8Dictionary key type\u27e9.\n\n"
            "The dictionary values are what the form fields' `value` attributes will be set to. For a text or number "
            "field, the value will be inserted as is. For radio buttons, the radio with the specified value is "
            "selected. For a checkbox, a value of \"1\", \"checked\", \"enabled\", \"on\", \"true\", or \"yes\" will "
            "enable it, anything else will disable it. (\"checked\" is the canonical value, the rest exist for your "
            "convenience.)\n\n"
            "Anything other values, e.g. nested dictionaries etc., will be ignored.\n\n"
            "\U0001F514 **Hint**: In Shortcuts, you can right-click any parameter field. That'll bring up the context "
            "menu, in which you'll find the defined variable from previous steps/actions.",
            "Help text of the dictionary of form fields; keep \u27e8Dictionary key type\u27e9 and the Markdown"},
        .requestValueDialog = LocalizedText{"intent.SetFormFields.parameter.inputDict.requestValueDialog",
                                            "Please pass in a dictionary of field selectors and their values",
                                            "Question when Set Form Fields From Dictionary has no dictionary"},
        .supportedTypeIdentifiers = {"public.json"},
    };
}

LocalizedText QxNv_Release_SetFormFields::title() const {
    return {"intent.SetFormFields.title", "Set Form Fields From Dictionary",
            "Name of the action that sets many form fields of a web page from a dictionary"};
}

ParameterSummary QxNv_Release_SetFormFields::parameterSummary() const {
    using S = ParameterSummary;
    // The key lookup choice, both switches and the pause sit outside the sentence as further
    // parameters.
    const std::vector<const ParameterBase*> others{&formFieldsSelection, &shouldFireChangeEvent,
                                                   &shouldSubmitParentForm, &pauseAfterSucessInSeconds};
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence("intent.SetFormFields.parameterSummary.tabSelection.specificTab ",
                                                 "Set form fields from ${inputDict} in ${tabSelection} ${targetTab}",
                                                 {&inputDict, &tabSelection, &targetTab}, others))},
                       S::sentence("intent.SetFormFields.parameterSummary.tabSelection.defaultCase ",
                                   "Set form fields from ${inputDict} in ${tabSelection} of ${targetContext}",
                                   {&inputDict, &tabSelection, &targetContext}, others));
}

// jsonText is spliced in verbatim, not as a string, so the page receives it as an object or array
// literal; then come the lookup choice in quotes and the two switches. For {"q":"hi"} with both
// switches off this gives setFormFields({"q":"hi"}, "…", false, false) wrapped in return [ ].
std::string QxNv_Release_SetFormFields::javascriptText(std::string_view jsonText) const {
    std::string call = "setFormFields(\n    ";
    call += jsonText;
    call += ",\n    \"";
    call += rawValue(formFieldsSelection.value());
    call += "\",\n    ";
    call += javascriptBoolean(shouldFireChangeEvent.value());
    call += ",\n    ";
    call += javascriptBoolean(shouldSubmitParentForm.value());
    call += "\n  )";
    return returnedInList(call);
}

std::expected<IntentResult, IntentError> QxNv_Release_SetFormFields::perform() {
    // The dictionary is read once the shutdown is re-armed, as every action's
    // own work comes after that.
    const auto dictionaryJavascript = [this]() -> std::expected<std::string, IntentError> {
        const auto jsonText = formFieldsJSONText(inputDict.value().data);
        // A dictionary error is returned as an ActionError built from its type name, case name and
        // message, so it surfaces as the action's own error.
        if (!jsonText) {
            const auto& error = jsonText.error();
            return std::unexpected(ActionError{std::string(errorTypeName(error)), std::string(errorCaseName(error)),
                                               errorDescription(error)});
        }
        return javascriptText(*jsonText);
    };
    // No requiredText is given, since the input is a file rather than text.
    const auto answer = runPageAction({tabSelection, targetTab, targetContext}, {.javascript = dictionaryJavascript});
    if (!answer) return std::unexpected(answer.error());
    // A non-true answer returns false without the pause; only a true answer waits the chosen
    // seconds and returns true.
    if (!answeredTrue(answer->texts)) return IntentResult::result(false);
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result(true);
}

} // namespace navorel
