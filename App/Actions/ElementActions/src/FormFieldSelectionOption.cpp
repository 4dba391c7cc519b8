/*
 * Supplies the display texts for the three ways a single form field can be found: by name
 * attribute, by id attribute or by CSS selector.
 */
#include "ElementActions/FormFieldSelectionOption.h"

#include "Intents/OptionTexts.h"

namespace navorel {


LocalizedText AppEnumDefinition<FormFieldSelectionOption>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Match form field",
                                          "Name of the choice of how a form field is looked up in a page");
}

const std::vector<AppEnumCase<FormFieldSelectionOption>>& AppEnumDefinition<FormFieldSelectionOption>::allCases() {
    using enum FormFieldSelectionOption;
    // Built once on first call and returned by reference, so every caller shares one list; each
    // case pairs a value with its identifier, display text and translator note.
    static const std::vector<AppEnumCase<FormFieldSelectionOption>> cases{
        optionCase(typeName, elementNameAttribute, "elementNameAttribute", "with `name` attribute of",
                   "The form field is the first element whose name attribute is the given text; keep `name`"),
        optionCase(typeName, elementIDAttribute, "elementIDAttribute", "with `id` attribute of",
                   "The form field is the first element whose id attribute is the given text; keep `id`"),
        optionCase(typeName, cssSelector, "cssSelector", "identified by CSS selector",
                   "The form field is the first element that the given CSS selector matches"),
    };
    return cases;
}

} // namespace navorel
