#include "TabActions/TabSelectionOption.h"

#include "OptionDisplayTexts.h"

namespace navorel {

using tabactions::optionCase;

LocalizedText AppEnumDefinition<TabSelectionOption>::typeDisplayRepresentation() {
    return tabactions::optionTypeText(typeName, "Target tab type", "Name of the choice between the front tab and a given tab");
}

const std::vector<AppEnumCase<TabSelectionOption>>& AppEnumDefinition<TabSelectionOption>::allCases() {
    static const std::vector<AppEnumCase<TabSelectionOption>> cases{
        optionCase(typeName, TabSelectionOption::frontTab, "frontTab", "active tab of frontmost window",
                   "The tab that is active in the browser's front window when the action runs"),
        optionCase(typeName, TabSelectionOption::specificTab, "specificTab", "specific tab",
                   "A tab handed to the action, for example from Get Browser Tabs"),
    };
    return cases;
}

} // namespace navorel
