/*
 * Scroll To Element: sends scrollToPageElement with the CSS selector to the chosen tab and pauses
 * once the run succeeded. perform checks the selector, then the tab choice, then runs
 * javascriptText through runPageJavascript, and the summary picks its sentence by tab selection.
 */
#include "PageActions/QxNv_Release_ScrollToElement.h"

namespace navorel {

LocalizedText QxNv_Release_ScrollToElement::title() const {
    return {"intent.ScrollToElement.title", "Scroll To Element", "Name of the action that scrolls an element of a web page into view"};
}

ParameterSummary QxNv_Release_ScrollToElement::parameterSummary() const {
    using S = ParameterSummary;
    const std::string stem = "intent.ScrollToElement.parameterSummary.tabSelection.";
    // A specific tab names the tab, and any other choice names the target context. The keys keep
    // their trailing space, and the pause is an extra parameter of both sentences.
    return S::switchOn(tabSelection,
                       {S::whenValue(TabSelectionOption::specificTab,
                                     S::sentence(stem + "specificTab ",
                                                 "Scroll to element ${cssSelector} in ${tabSelection} ${targetTab}",
                                                 {&cssSelector, &tabSelection, &targetTab}, {&pauseAfterSucessInSeconds}))},
                       S::sentence(stem + "defaultCase ",
                                   "Scroll to element ${cssSelector} in ${tabSelection} of ${targetContext}",
                                   {&cssSelector, &tabSelection, &targetContext}, {&pauseAfterSucessInSeconds}));
}

std::string QxNv_Release_ScrollToElement::javascriptText() const {
    // Selector "#list > li" gives "return [\n  scrollToPageElement(String.raw`#list > li`)\n]".
    return returnedInList("scrollToPageElement(" + rawStringLiteral(cssSelector.value()) + ")");
}

std::expected<IntentResult, IntentError> QxNv_Release_ScrollToElement::perform() {
    // A blank selector fails before the tab choice is looked at.
    if (auto checked = checkRequiredText(cssSelector); !checked) return std::unexpected(checked.error());
    if (auto checked = checkTabSelection(tabSelection, targetTab, targetContext); !checked) {
        return std::unexpected(checked.error());
    }
    // The page function's answer is not looked at: a selector that matches
    // nothing, or that the page rejects, ends like a scroll.
    const auto ran = runPageJavascript(javascriptText(), tabSelection.value(), targetTab.value(), targetContext.value());
    if (!ran) return std::unexpected(ran.error());
    // Reached after any successful run, whatever the page function answered.
    pauseAfterSuccess(pauseAfterSucessInSeconds.value());
    return IntentResult::result();
}

} // namespace navorel
