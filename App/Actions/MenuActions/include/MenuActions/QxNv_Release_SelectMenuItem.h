/*
 * Declares the Select Menu Item action as an AppIntent whose data members are its inputs, built
 * mostly by the MenuActionFrame helpers. Unlike the lookup-only actions, it has a Menu Item
 * reference input and a pause option, but no error-handling option. The private find() looks the
 * item up in a running application and returns either the item or an AllyError. perform() is the
 * entry point, and parameters() lists all thirteen inputs.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "MenuActions/MenuActionFrame.h"

#include <string_view>
#include <vector>

namespace navorel {

// Select Menu Item: finds one item of an application's menu bar (by title,
// path, path segments or an item an earlier menu action answered), presses
// it whether or not it is enabled, pauses if asked and answers the item. A
// failed lookup always fails the action.
class QxNv_Release_SelectMenuItem final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_SelectMenuItem";
    // This name goes into the translator comments only; the keys use "SelectMenuItem".
    static constexpr std::string_view actionName = "Select Menu Item";

    Parameter<TargetContext> targetContext{menuTargetContextParameter()};
    // The type is MenuItemFullSelection with action-specific keys. menuSelectionDescription(true)
    // adds the line about a Menu Item reference to the help text.
    Parameter<MenuItemFullSelection> selectionOption{{
        .name = "selectionOption",
        .title = {"intent.SelectMenuItem.parameter.selectionOption.title", "Targeting options",
                  inputLabelComment(actionName, "selection option", "Targeting options")},
        .description = LocalizedText{"intent.SelectMenuItem.parameter.selectionOption.description",
                                     menuSelectionDescription(true),
                                     inputHelpComment(actionName, "selection option", menuSelectionDescription(true))},
        .defaultValue = MenuItemFullSelection::title,
    }};
    // The parameter "title"; the member has another name because an
    // action's `title()` is its own name.
    TextParameter titleText{menuTextParameter(
        actionName, "SelectMenuItem", "title", "title", "Menu item title",
        "intent.SelectMenuItem.parameter.title.description",
        "The menu item label as it occurs in the actual menu. Depending on the selected filter criteria, a partial "
        "title might be enough.")};
    Parameter<StringFilterEnum> titleFilterSelection{titleFilterParameter(actionName, "SelectMenuItem")};
    // The label here is "Case-insensitive filtering", where Get Menu Item Reference says
    // "Case-insensitive lookup".
    Parameter<bool> isFilterCaseInsensitive{
        caseInsensitiveParameter(actionName, "SelectMenuItem", "Case-insensitive filtering")};
    TextParameter path{menuTextParameter(actionName, "SelectMenuItem", "path", "path", "Menu item path",
                                         std::string(menuItemPathDescriptionKey), std::string(menuItemPathDescription))};
    TextParameter mainMenuItem{menuTextParameter(
        actionName, "SelectMenuItem", "mainMenuItem", "main menu item", "Main menu title",
        "intent.SelectMenuItem.parameter.mainMenuItem.description",
        "The first segment of a menu item's path, e.g. `View` or `Edit` etc.")};
    TextParameter pathSegment1{segmentParameter(1)};
    TextParameter pathSegment2{segmentParameter(2)};
    TextParameter pathSegment3{segmentParameter(3)};
    TextParameter pathSegment4{segmentParameter(4)};
    // The reference is optional here. In Is Menu Item Enabled? the same builder is used with a
    // plain MenuItemEntity.
    Parameter<std::optional<MenuItemEntity>> menuItem{menuItemReferenceParameter<std::optional<MenuItemEntity>>()};
    // This defaults to PostActionDelay::none.
    Parameter<PostActionDelay> postActionDelay{postActionDelayParameter(actionName, "SelectMenuItem")};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // There is no error-handling input in this list, which matches the rule that a failed lookup
    // always fails the action.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &selectionOption, &titleText,        &titleFilterSelection, &isFilterCaseInsensitive,
                &path,          &mainMenuItem,    &pathSegment1, &pathSegment2,         &pathSegment3,
                &pathSegment4,  &menuItem,        &postActionDelay};
    }
    std::expected<IntentResult, IntentError> perform() override;

private:
    static ParameterDefinition<std::optional<std::string>> segmentParameter(int number);
    // This returns the item or an AllyError. lookupError can turn that error into an ActionError
    // that names the app, or names the title for title-filter errors.
    std::expected<AllyMenuItem, AllyError> find(const std::shared_ptr<RunningApplication>& application) const;
};

} // namespace navorel
