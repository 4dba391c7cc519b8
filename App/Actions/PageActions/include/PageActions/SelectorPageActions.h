#pragma once

#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"
#include "TabActions/ActionNaming.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// What tells apart the page actions that do one thing to the first element
// of the page a CSS selector matches. Whether one matched is not reported:
// such an action succeeds and pauses either way.
struct SelectorPageActionRow {
    ActionNaming naming;
    std::string_view summaryVerb;   // the summary reads "<verb> ${cssSelector} in …"
    std::string_view pageFunction;  // of the page library, called with the selector
    // Empty: the pause texts that actions share.
    std::string_view pauseTitle;
    std::string_view pauseDescription;
};

// The texts a row gives its action.
ParameterDefinition<PauseOption> selectorActionPause(const SelectorPageActionRow& row);
// "<verb> ${cssSelector} in ${tabSelection} ${targetTab}", or "… of ${targetContext}"
// unless a specific tab is chosen.
ParameterSummary selectorActionSummary(const SelectorPageActionRow& row, const Parameter<std::string>& cssSelector,
                                       const Parameter<TabSelectionOption>& tabSelection,
                                       const Parameter<std::optional<BrowserTabEntity>>& targetTab,
                                       const Parameter<TargetContext>& targetContext,
                                       const Parameter<PauseOption>& pauseAfterSucessInSeconds);

// The action a row describes.
template <const SelectorPageActionRow& row>
class SelectorPageAction final : public AppIntent {
public:
    static constexpr std::string_view typeName = row.naming.typeName;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<std::string> cssSelector{cssSelectorParameter()};
    Parameter<PauseOption> pauseAfterSucessInSeconds{selectorActionPause(row)};

    LocalizedText title() const override { return actionTitle(row.naming); }
    ParameterSummary parameterSummary() const override {
        return selectorActionSummary(row, cssSelector, tabSelection, targetTab, targetContext, pauseAfterSucessInSeconds);
    }
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &cssSelector, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override {
        // The page function's answer is not looked at: a selector that
        // matches nothing, or that the page rejects, ends as a match does.
        const auto ran = runPageAction({tabSelection, targetTab, targetContext},
                                       {.requiredText = &cssSelector,
                                        .javascript = [this] { return javascriptText(); }});
        if (!ran) return std::unexpected(ran.error());
        pauseAfterSuccess(pauseAfterSucessInSeconds.value());
        return IntentResult::result();
    }

    // The JavaScript sent to the page.
    std::string javascriptText() const {
        return returnedInList(std::string(row.pageFunction) + "(" + rawStringLiteral(cssSelector.value()) + ")");
    }
};

// An action of this kind joins with one row here, its `using` line and its
// line in the action catalog.

// Click Element: clicks the element.
inline constexpr SelectorPageActionRow clickElementRow{
    .naming = {.typeName = "QxNv_Release_ClickElement",
               .name = "ClickElement",
               .title = "Click Element",
               .titleComment = "Name of the action that clicks an element of a web page"},
    .summaryVerb = "Click element",
    .pageFunction = "clickPageElement",
};

// Scroll To Element: scrolls the element into the middle of the view.
inline constexpr SelectorPageActionRow scrollToElementRow{
    .naming = {.typeName = "QxNv_Release_ScrollToElement",
               .name = "ScrollToElement",
               .title = "Scroll To Element",
               .titleComment = "Name of the action that scrolls an element of a web page into view"},
    .summaryVerb = "Scroll to element",
    .pageFunction = "scrollToPageElement",
    .pauseTitle = "Pause after scrolling",
    .pauseDescription = "Add a pause before proceeding to the next action in the workflow.",
};

using QxNv_Release_ClickElement = SelectorPageAction<clickElementRow>;
using QxNv_Release_ScrollToElement = SelectorPageAction<scrollToElementRow>;

} // namespace navorel
