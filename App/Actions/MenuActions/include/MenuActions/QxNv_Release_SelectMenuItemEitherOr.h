/*
 * Declares the Select Menu Item Either/Or action, which describes two menu items with one shared
 * set of options. The shared options are the selection mode, the title filter, the case flag,
 * error handling and the post-selection pause. Each item has its own title, path, main menu item
 * and four segments, built by private static helpers that take the item number. query(item) packs
 * one item's inputs into a MenuItemQuery for findMenuItem. requiredTexts() gives the texts to
 * check, item 1's before item 2's. parameters() lists all twenty inputs: the shared ones, then
 * item 1's, then item 2's.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "MenuActions/MenuActionFrame.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Select Menu Item Either/Or: looks up two items of one application, both
// named the same way, and presses the first that exists and is enabled,
// item 1 before item 2; pauses if asked and answers the pressed item. When
// neither can be pressed the action fails or answers nothing, as the user
// chose.
class QxNv_Release_SelectMenuItemEitherOr final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SelectMenuItemEitherOr";
    // This name feeds the translator comments; the keys use "SelectMenuItemEitherOr".
    static constexpr std::string_view actionName = "Select Menu Item Either Or";

    Parameter<TargetContext> targetContext{menuTargetContextParameter()};
    // A single selection mode applies to both items. So if it is path, both items are looked up by
    // path.
    Parameter<MenuItemBasicsSelection> menuItemBasicsSelection{{
        .name = "menuItemBasicsSelection",
        .title = {"intent.SelectMenuItemEitherOr.parameter.menuItemBasicsSelection.title", "Targeting options",
                  inputLabelComment(actionName, "menu item basics selection", "Targeting options")},
        .description = LocalizedText{"intent.SelectMenuItemEitherOr.parameter.menuItemBasicsSelection.description",
                                     menuSelectionDescription(false),
                                     inputHelpComment(actionName, "menu item basics selection",
                                                      menuSelectionDescription(false))},
        .defaultValue = MenuItemBasicsSelection::title,
    }};
    // Item 1's title is labelled "Menu item title" and item 2's is labelled "Menu item title #2";
    // otherwise the two are built the same way by titleParameter.
    TextParameter title1{titleParameter(1, "Menu item title")};
    // There is one filter and one case flag, and query() puts the same values into both items'
    // queries.
    Parameter<StringFilterEnum> titleFilterSelection{titleFilterParameter(actionName, "SelectMenuItemEitherOr")};
    Parameter<bool> isFilterCaseInsensitive{
        caseInsensitiveParameter(actionName, "SelectMenuItemEitherOr", "Case-insensitive filtering")};
    TextParameter path1{pathParameter(1)};
    TextParameter path1MainMenuItem{mainMenuParameter(1)};
    TextParameter path1Segment1{segmentParameter(1, 1)};
    TextParameter path1Segment2{segmentParameter(1, 2)};
    TextParameter path1Segment3{segmentParameter(1, 3)};
    TextParameter path1Segment4{segmentParameter(1, 4)};
    TextParameter title2{titleParameter(2, "Menu item title #2")};
    TextParameter path2{pathParameter(2)};
    TextParameter path2MainMenuItem{mainMenuParameter(2)};
    TextParameter path2Segment1{segmentParameter(2, 1)};
    TextParameter path2Segment2{segmentParameter(2, 2)};
    TextParameter path2Segment3{segmentParameter(2, 3)};
    TextParameter path2Segment4{segmentParameter(2, 4)};
    // This defaults to raiseError like the other menu actions, but its label speaks of both items.
    Parameter<ErrorHandlingSelection> errorHandlingOption{errorHandlingParameter(
        actionName, "SelectMenuItemEitherOr", "If neither can be found", errorHandlingDescription)};
    Parameter<PostActionDelay> postActionDelay{postActionDelayParameter(actionName, "SelectMenuItemEitherOr")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // Item 1's title is placed among the shared options, and item 2's inputs follow as one block.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext,     &menuItemBasicsSelection, &title1,        &titleFilterSelection,
                &isFilterCaseInsensitive, &path1,             &path1MainMenuItem, &path1Segment1,
                &path1Segment2,     &path1Segment3,           &path1Segment4, &title2,
                &path2,             &path2MainMenuItem,       &path2Segment1, &path2Segment2,
                &path2Segment3,     &path2Segment4,           &errorHandlingOption, &postActionDelay};
    }
    std::expected<IntentResult, IntentError> perform() override;

private:
    // This text has no "Navorel", so its translator comment gets no note to keep the name
    // verbatim.
    static constexpr std::string_view errorHandlingDescription =
        "If neither menu item could be found, the action can either cancel the workflow and raise an error, or it "
        "could silently and gracefully just return nothing. This might be preferable if you don't want the workflow "
        "to stop while being able to check for its return value in an \"If\" block down the line.";

    // `item` is 1 or 2. englishTitle becomes the displayed label, which is why the two titles can
    // differ.
    static ParameterDefinition<std::optional<std::string>> titleParameter(int item, std::string englishTitle);
    static ParameterDefinition<std::optional<std::string>> pathParameter(int item);
    static ParameterDefinition<std::optional<std::string>> mainMenuParameter(int item);
    // `item` picks the menu item (1 or 2), and `number` picks its segment (1 to 4).
    static ParameterDefinition<std::optional<std::string>> segmentParameter(int item, int number);

    // The texts step one checks, item 1's before item 2's.
    std::vector<const TextParameter*> requiredTexts() const;
    // The query carries the shared selection, filter and case flag, plus `item`'s own title, path
    // and segments.
    MenuItemQuery query(int item) const;
};

} // namespace navorel
