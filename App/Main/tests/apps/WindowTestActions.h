#pragma once

// An action of the test application only: the desktop tests look at the
// running application's windows and work them through it, as a person at
// the screen would.

#include "Intents/ActionRegistry.h"

#include <string>

namespace navorel::testing {

// `command` is one of
//   list                  the shown windows as JSON text: name, X window id,
//                         title, minimised, size, and the layout problems
//   tab <index>           selects the main window's tab
//   press <name>          clicks the shown button of that object name
//   screenshot <name> <file>
//                         saves the shown window of that object name as PNG
class WindowsAction final : public AppIntent {
public:
    static constexpr std::string_view typeName = "NavorelTest_Windows";

    Parameter<std::string> command{{
        .name = "command",
        .title = {"intent.NavorelTest_Windows.parameter.command.title", "Command"},
    }};

    LocalizedText title() const override { return {"intent.NavorelTest_Windows.title", "Windows"}; }
    ParameterSummary parameterSummary() const override {
        return ParameterSummary::sentence("intent.NavorelTest_Windows.parameterSummary ", "Windows ${command}", {&command});
    }
    std::vector<ParameterBase*> parameters() override { return {&command}; }
    std::expected<IntentResult, IntentError> perform() override;
};

void registerWindowTestActions(ActionRegistry& registry);

} // namespace navorel::testing
