/*
 * Gives a selector page action the texts its row describes: its pause parameter and its summary,
 * one sentence for a specific tab and one for any other choice.
 */
#include "PageActions/SelectorPageActions.h"

namespace navorel {

ParameterDefinition<PauseOption> selectorActionPause(const SelectorPageActionRow& row) {
    // Only pauseTitle decides. clickElementRow gets the shared pause texts. scrollToElementRow
    // gets keys under "intent.ScrollToElement.parameter.pauseAfterSucessInSeconds.". A row with a
    // title and an empty description gets an empty description.
    if (row.pauseTitle.empty()) return pauseAfterSucessParameter();
    return pauseAfterSucessParameter(row.naming.name, std::string(row.pauseTitle), std::string(row.pauseDescription));
}

ParameterSummary selectorActionSummary(const SelectorPageActionRow& row, const Parameter<std::string>& cssSelector,
                                       const Parameter<TabSelectionOption>& tabSelection,
                                       const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                       const Parameter<TargetContext>& targetContext,
                                       const Parameter<PauseOption>& pauseAfterSucessInSeconds) {
    using S = ParameterSummary;
    const std::string stem = actionTextKey(row.naming, "parameterSummary.tabSelection.");
    // For scrollToElementRow the specific-tab sentence reads "Scroll to element ${cssSelector} in
    // ${tabSelection} ${targetTab}".
    const std::string verb(row.summaryVerb);
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence(stem + "specificTab ", verb + " ${cssSelector} in ${tabSelection} ${targetTab}",
                                                 {&cssSelector, &tabSelection, &targetTab}, {&pauseAfterSucessInSeconds}))},
                       S::sentence(stem + "defaultCase ", verb + " ${cssSelector} in ${tabSelection} of ${targetContext}",
                                   {&cssSelector, &tabSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

} // namespace navorel
