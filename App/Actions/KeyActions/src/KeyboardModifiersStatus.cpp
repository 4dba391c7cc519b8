#include "KeyActions/KeyboardModifiersStatus.h"

#include "KeyOptionTexts.h"

namespace navorel {

namespace {
const std::string phrase = "keyboard modifiers status";
}

LocalizedText AppEnumDefinition<KeyboardModifiersStatus>::typeDisplayRepresentation() {
    return keyactions::optionTypeText(typeName, "Keyboard modifiers toggle", phrase);
}

const std::vector<AppEnumCase<KeyboardModifiersStatus>>& AppEnumDefinition<KeyboardModifiersStatus>::allCases() {
    using enum KeyboardModifiersStatus;
    static const std::vector<AppEnumCase<KeyboardModifiersStatus>> cases{
        keyactions::optionCase(typeName, phrase, enabled, "enabled", "enabled", "with modifiers"),
        keyactions::optionCase(typeName, phrase, disabled, "disabled", "disabled", "without modifiers"),
    };
    return cases;
}

} // namespace navorel
