/*
 * Declares the Scroll By/To intent and the enum registration for its scroll mode. Two modes, upTo
 * and leftTo, name an absolute position. The four "By" modes name a relative amount in one
 * direction. The pixel count is a 64-bit integer, defaulting to 0, entered with a stepper and
 * limited to 0 through 100000 inclusive. javascriptText() turns mode and pixels into one scrolling
 * statement for the page.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "PageActions/PageActionFrame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Where Scroll By/To scrolls: to an absolute position, or by an amount, named
// by the direction the page content moves.
enum class ScrollPage_Mode { upTo, leftTo, upBy, downBy, leftBy, rightBy };

// Registers the mode enum with a type name, a display title and its case list.
template <>
struct AppEnumDefinition<ScrollPage_Mode> {
    static constexpr std::string_view typeName = "ScrollPage_Mode";
    static LocalizedText typeDisplayRepresentation();
    static const std::vector<AppEnumCase<ScrollPage_Mode>>& allCases();
};

// Scroll By/To: scrolls the page of a tab to a position or by a number of
// pixels, vertically or horizontally.
class QxNv_Release_ScrollPage final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_ScrollPage";
    using Mode = ScrollPage_Mode;

    // The same three tab-choosing parameters that every page action shares.
    Parameter<TargetContext> targetContext{targetContextParameter(TargetContextDescription::tabSelection)};
    Parameter<TabSelectionOption> tabSelection{tabSelectionParameter()};
    Parameter<std::optional<BrowserTabEntity>> targetTab{targetTabParameter()};
    // Defaults to upBy. No supportedValues are listed here, unlike Click Link's matching rule.
    Parameter<Mode> mode{{
        .name = "mode",
        .title = {"intent.ScrollPage.parameter.mode.title", "Scroll mode", "Title of the choice of how to scroll"},
        .description = LocalizedText{"intent.ScrollPage.parameter.mode.description",
                                     "Sets a scroll direction and mode: Should the operation scroll to an absolute "
                                     "position (\"up to\", \"left to\") or by an arbitrary number of pixels?",
                                     "Help text of the choice of how to scroll; quotes two of its options"},
        .defaultValue = Mode::upBy,
    }};
    // The range keeps the number non-negative, so direction comes only from the mode. For example,
    // downBy with 200 moves the view down by 200 pixels.
    Parameter<std::int64_t> pixels{{
        .name = "pixels",
        .title = {"intent.ScrollPage.parameter.pixels.title", "Pixels", "Title of the number of pixels to scroll"},
        .description = LocalizedText{"intent.ScrollPage.parameter.pixels.description",
                                     "The amount of pixels to \"move\" the visible part of the page (i.e., the "
                                     "viewport) up, down, left, or right.",
                                     "Help text of the number of pixels to scroll"},
        .defaultValue = 0,
        .requestValueDialog = LocalizedText{"intent.ScrollPage.parameter.pixels.requestValueDialog",
                                            "Please provide the number of pixels",
                                            "Question when Scroll By/To has no number of pixels"},
        .controlStyle = ParameterControlStyle::stepper,
        .inclusiveRange = InclusiveRange{0, 100000},
    }};
    // The helper keys the texts under "intent.ScrollPage.parameter.pauseAfterSucessInSeconds".
    Parameter<PauseOption> pauseAfterSucessInSeconds{pauseAfterSucessParameter(
        "ScrollPage", "Pause after scrolling", "Add a pause before proceeding to the next action in the workflow.")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // Six parameters, exposed in this order.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &tabSelection, &targetTab, &mode, &pixels, &pauseAfterSucessInSeconds};
    }
    std::expected<IntentResult, IntentError> perform() override;

    // The JavaScript sent to the page: one scrolling statement.
    std::string javascriptText() const;
};

} // namespace navorel
