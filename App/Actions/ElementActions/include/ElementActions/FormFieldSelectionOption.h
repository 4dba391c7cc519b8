#pragma once

#include "Intents/AppEnum.h"

#include <string_view>
#include <vector>

namespace navorel {

// How the text that names one form field finds it in the page. The raw values
// go into the page's JavaScript, which knows them by name.
enum class FormFieldSelectionOption { elementNameAttribute, elementIDAttribute, cssSelector };

template <>
struct AppEnumDefinition<FormFieldSelectionOption> {
    static constexpr std::string_view typeName = "FormFieldSelectionOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<FormFieldSelectionOption>>& allCases();
};

} // namespace navorel
