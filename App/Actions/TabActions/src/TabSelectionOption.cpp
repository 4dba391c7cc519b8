/*
 * Supplies the localized type name and the two cases of the tab choice used by actions such as
 * Reload and Wait: the front tab or a tab handed to the action. allCases builds its list once and
 * returns that list by reference.
 */
#include "TabActions/TabSelectionOption.h"

#include "Intents/OptionTexts.h"

namespace navorel {


LocalizedText AppEnumDefinition<TabSelectionOption>::typeDisplayRepresentation() {
    return optionTypeText(typeName, "Target tab type", "Name of the choice between the front tab and a given tab");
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
