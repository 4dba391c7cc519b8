#pragma once

#include "Intents/AppIntent.h"
#include "TabActions/BrowserActionParameters.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// The kind of window Create Browser Window opens.
enum class CreateWindow_WindowTypeOption { standardWindow, privateWindow };

template <>
struct AppEnumDefinition<CreateWindow_WindowTypeOption> {
    static constexpr std::string_view typeName = "CreateWindow_WindowTypeOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<CreateWindow_WindowTypeOption>>& allCases();
};

// Create Browser Window: a new standard or private window, optionally named
// and loading a URL in its first tab; answers the new window. Safari windows
// cannot carry a name, so the name of a new Safari window is kept by the
// application and shown by Get Browser Windows.
class QxNv_Release_CreateWindow final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_CreateWindow";
    using WindowTypeOption = CreateWindow_WindowTypeOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::plain)};
    Parameter<WindowTypeOption> windowType{{
        .name = "windowType",
        .title = {"intent.CreateWindow.parameter.windowType.title", "Window type",
                  "Title of the choice between a standard and a private window"},
        .description = LocalizedText{"intent.CreateWindow.parameter.windowType.description",
                                     "Choose whether to create a standard window or a private/incognito one.",
                                     "Help text of the choice between a standard and a private window"},
        .defaultValue = WindowTypeOption::standardWindow,
    }};
    Parameter<std::optional<std::string>> name{{
        .name = "name",
        .title = {"intent.CreateWindow.parameter.name.title", "Name", "Title of the name given to the new window"},
        .description = LocalizedText{
            "intent.CreateWindow.parameter.name.description",
            "Set a given name for the new window. Optional.\n\n"
            "Most Chromium-based browsers (Brave Browser, Chromium itself, Google Chrome, Microsoft Edge) allow users "
            "to name its windows. Safari and Vivaldi do not.",
            "Help text of the name given to the new window; the browser names stay as they are"},
    }};
    Parameter<std::optional<std::string>> newURL{{
        .name = "newURL",
        .title = {"intent.CreateWindow.parameter.newURL.title", "URL", "Title of the URL the new window loads"},
        .description = LocalizedText{"intent.CreateWindow.parameter.newURL.description",
                                     "If you pass in a URL, the first tab of the window will start loading it right "
                                     "away. Optional.",
                                     "Help text of the URL the new window loads"},
        .requestValueDialog = LocalizedText{"intent.general.parameter.newURL.requestValueDialog", "What is the URL?",
                                            "Question when the URL to open is missing or not a web or file address"},
        .refusalReason = urlRefusalReason,
    }};
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &windowType, &name, &newURL, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The script's lines for the chosen browser and window type; `url` is
    // empty when the window loads nothing.
    std::vector<std::string> applescriptLines(std::string_view url) const;
};

} // namespace navorel
