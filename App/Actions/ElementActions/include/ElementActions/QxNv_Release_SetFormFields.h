#pragma once

#include "ElementActions/FormFieldParameters.h"
#include "Intents/AppIntent.h"
#include "Intents/IntentFile.h"
#include "PageActions/PageActionFrame.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// How the keys of Set Form Fields From Dictionary find their fields; the raw
// values are those of `FormFieldSelectionOption`, so the page reads both alike.
enum class SetFormFields_FormFieldsSelectionOption { elementNameAttribute, elementIDAttribute, cssSelector };

template <>
struct AppEnumDefinition<SetFormFields_FormFieldsSelectionOption> {
    static constexpr std::string_view typeName = "SetFormFields_FormFieldsSelectionOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<SetFormFields_FormFieldsSelectionOption>>& allCases();
};

// The dictionary file is not JSON, its top level is no object or array, or
// it holds what JSON text cannot carry.
struct FormFieldsDictionaryError {
    enum class Case { unreadable, unwritable };

    Case kind = Case::unreadable;

    bool operator==(const FormFieldsDictionaryError&) const = default;
};

std::string_view errorTypeName(const FormFieldsDictionaryError& error);
std::string_view errorCaseName(const FormFieldsDictionaryError& error);
std::int64_t errorCode(const FormFieldsDictionaryError& error);
std::string errorDescription(const FormFieldsDictionaryError& error);

// The dictionary file's JSON written back compactly, as the page receives it.
std::expected<std::string, FormFieldsDictionaryError> formFieldsJSONText(std::string_view fileBytes);

// Set Form Fields From Dictionary: sets every field that a key of the JSON
// dictionary names to the key's value; answers whether all were set and
// pauses only then.
class QxNv_Release_SetFormFields final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SetFormFields";
    using FormFieldsSelectionOption = SetFormFields_FormFieldsSelectionOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<FormFieldsSelectionOption> formFieldsSelection{formFieldsSelectionParameter()};
    Parameter<IntentFile> inputDict{inputDictParameter()};
    Parameter<bool> shouldFireChangeEvent{shouldFireChangeEventParameter()};
    Parameter<bool> shouldSubmitParentForm{shouldSubmitParentFormParameter()};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext,         &tabSelection,           &targetTab,
                &formFieldsSelection,   &inputDict,              &shouldFireChangeEvent,
                &shouldSubmitParentForm, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // What runs in the page, with the dictionary as JSON text.
    std::string javascriptText(std::string_view jsonText) const;

private:
    static ParameterDefinition<FormFieldsSelectionOption> formFieldsSelectionParameter();
    static ParameterDefinition<IntentFile> inputDictParameter();
};

} // namespace navorel
