#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Where Open URL in Browser Tab loads its URL.
enum class OpenInTab_TabSelectionOption { frontTab, newTabInFrontWindow, newTabInWindow, specificTab };

template <>
struct AppEnumDefinition<OpenInTab_TabSelectionOption> {
    static constexpr std::string_view typeName = "OpenInTab_TabSelectionOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<OpenInTab_TabSelectionOption>>& allCases();
};

// Open URL in Browser Tab: loads a URL into the front tab, a new tab of the
// front window or of a given window, or a given tab; answers that tab, titled
// with the URL.
class QxNv_Release_OpenInTab final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_OpenInTab";
    using TabSelectionOption = OpenInTab_TabSelectionOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> targetSelection{{
        .name = "targetSelection",
        .title = {"intent.OpenInTab.parameter.targetSelection.title", "Target tab",
                  "Title of the choice of tab to open the URL in"},
        .description = LocalizedText{"intent.OpenInTab.parameter.targetSelection.description",
                                     "Choose the browser tab in which to open the URL.",
                                     "Help text of the choice of tab to open the URL in"},
        .defaultValue = TabSelectionOption::frontTab,
    }};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<std::optional<BrowserWindowEntity>> targetWindow{targetWindowParameter()};
    Parameter<std::string> newURL{{
        .name = "newURL",
        .title = {"intent.OpenInTab.parameter.newURL.title", "URL", "Title of the URL to open"},
        .description = LocalizedText{"intent.OpenInTab.parameter.newURL.description",
                                     "The URL to open in the selected browser tab.", "Help text of the URL to open"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.newURL.requestValueDialog", "What is the URL?",
                                            "Question when the URL to open is missing or not a web or file address"},
        .refusalReason = urlRefusalReason,
    }};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &targetSelection, &targetTab, &targetWindow, &newURL, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen tab; a specific tab or window must be
    // set. The URL is no part of them: the script takes it as its argument.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
