#pragma once

#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Scroll To Element: scrolls the first element of the page that matches a CSS
// selector into the middle of the view. Whether one matched is not reported:
// the action succeeds and pauses either way.
class QxNv_Release_ScrollToElement final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_ScrollToElement";

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<std::string> cssSelector{cssSelectorParameter()};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter(
        "ScrollToElement", "Pause after scrolling", "Add a pause before proceeding to the next action in the workflow.")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &cssSelector, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The JavaScript sent to the page.
    std::string javascriptText() const;
};

} // namespace navorel
