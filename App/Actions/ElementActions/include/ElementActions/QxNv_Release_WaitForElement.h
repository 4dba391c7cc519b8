#pragma once

#include "AppIntentsHelpers/NumericAppEnum.h"
#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// How long Wait for Element waits at most; the raw value is the limit in
// seconds, so `doubleValue(option)` reads it.
enum class WaitForElement_TimeoutOption { p00, p02, p04, p06, p08, p10, p12, p14, p16, p18, p20 };

template <>
struct AppEnumDefinition<WaitForElement_TimeoutOption> {
    static constexpr std::string_view typeName = "WaitForElement_TimeoutOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<WaitForElement_TimeoutOption>>& allCases();
};

template <>
inline constexpr bool isDoubleAppEnum<WaitForElement_TimeoutOption> = true;

// What Wait for Element does when the element did not come in time.
enum class WaitForElement_OnFailureOption { returnFalse, raiseError };

template <>
struct AppEnumDefinition<WaitForElement_OnFailureOption> {
    static constexpr std::string_view typeName = "WaitForElement_OnFailureOption";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<WaitForElement_OnFailureOption>>& allCases();
};

// Wait for Element To Be Available: waits in the page until the first element
// that a CSS selector matches exists and is not hidden; answers true, or on
// time-out false or an error, as chosen.
class QxNv_Release_WaitForElement final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_WaitForElement";
    using TimeoutOption = WaitForElement_TimeoutOption;
    using OnFailureOption = WaitForElement_OnFailureOption;

    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    Parameter<std::string> cssSelector{cssSelectorParameter()};
    Parameter<TimeoutOption> timeout{timeoutParameter()};
    Parameter<OnFailureOption> onFailure{onFailureParameter()};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &cssSelector, &timeout, &onFailure};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // What runs in the page.
    std::string javascriptText() const;

private:
    static ParameterDefinition<TimeoutOption> timeoutParameter();
    static ParameterDefinition<OnFailureOption> onFailureParameter();
};

} // namespace navorel
