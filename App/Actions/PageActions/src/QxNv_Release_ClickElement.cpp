/*
 * Click Element: sends clickPageElement with the CSS selector to the chosen tab and pauses once
 * the run succeeded. perform checks the selector, then the tab choice, then runs javascriptText
 * through runPageJavascript, and the summary picks its sentence by tab selection.
 */
#include "PageActions/QxNv_Release_ClickElement.h"

namespace navorel {

LocalizedText QxNv_Release_ClickElement::title() const {
    return {"intent.ClickElement.title", "Click Element", "Name of the action that clicks an element of a web page"};
}

// The keys end in "specificTab " or "defaultCase ", trailing space included. A specific tab names
// the tab, and any other choice names the target context. Both sentences carry the pause as an
// extra parameter.
ParameterSummary QxNv_Release_ClickElement::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.ClickElement.parameterSummary.tabSelection.";
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence(stem + "specificTab ",
                                                 "Click element ${cssSelector} in ${tabSelection} ${targetTab}",
                                                 {&cssSelector, &tabSelection, &targetTab}, {&pauseAfterSucessInSeconds}))},
                       S::sentence(stem + "defaultCase ",
                                   "Click element ${cssSelector} in ${tabSelection} of ${targetContext}",
                                   {&cssSelector, &tabSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

std::string QxNv_Release_ClickElement::javascriptText() const {
    // Selector "#a" gives "return [\n  clickPageElement(String.raw`#a`)\n]".
    return returnedInList("clickPageElement(" + rawStringLiteral(cssSelector.value()) + ")");
}

std::expected<IntentResult, IntentError> QxNv_Release_ClickElement::perform() {
    // A blank selector fails before the tab choice is looked at.
    if (auto checked = checkRequiredText(cssSelector); !checked) return std::unexpected(checked.error());
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    // The page function's answer is not looked at: a selector that matches
    // nothing, or that the page rejects, ends like a click.
    const auto ran = runPageJavascript(javascriptText(), tabSelection.value(), targetTab.value(), targetContext.value());
    if (!ran) return std::unexpected(ran.error());
    // Reached only after a successful run, whatever the page function answered.
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result();
}

} // namespace navorel
