#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The document ready state Wait for Browser Tab To Finish Loading waits for;
// the raw value goes into the script. `interactive` is also met by a
// complete document.
enum class WaitForTabToFinishLoading_DocumentReadyState { interactive, complete };

template <>
struct AppEnumDefinition<WaitForTabToFinishLoading_DocumentReadyState> {
    static constexpr std::string_view typeName = "WaitForTabToFinishLoading_DocumentReadyState";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<WaitForTabToFinishLoading_DocumentReadyState>>& allCases();
};

// Wait for Browser Tab To Finish Loading: asks the front tab or a given tab
// for its document's ready state every half second, inside the script, and
// answers true once it is reached or false after twenty seconds of waiting.
class QxNv_Release_WaitForTabToFinishLoading final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_WaitForTabToFinishLoading";
    using DocumentReadyState = WaitForTabToFinishLoading_DocumentReadyState;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<DocumentReadyState> readyState{{
        .name = "readyState",
        .title = {"intent.WaitForTabToFinishLoading.parameter.readyState.title", "Wait until the page \u2026",
                  "Title of the ready state to wait for; the option's name completes the sentence"},
        .description = LocalizedText{"intent.WaitForTabToFinishLoading.parameter.readyState.description",
                                     "Specify if you consider the page loaded when it can be interacted with (images "
                                     "etc. might still be loading) or when the page is completed, images and all.",
                                     "Help text of the ready state to wait for"},
        .defaultValue = DocumentReadyState::interactive,
    }};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override { return {&targetContext, &tabSelection, &targetTab, &readyState}; }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen tab; a specific tab must be set.
    std::vector<std::string> applescriptLines() const;
};

} // namespace navorel
