/*
 * Declares the Get Menu Item Reference action as an AppIntent whose data members are its inputs.
 * Most inputs come from the MenuActionFrame builders: target context, title filter, case flag,
 * error handling and the text inputs. segmentParameter builds the four numbered path segments.
 * parameters() hands out the address of every input, and perform() reads them to run the lookup.
 */
#pragma once

#include "Intents/AppIntent.h"
#include "MenuActions/MenuActionFrame.h"

#include <string_view>
#include <vector>

namespace navorel {

// Get Menu Item: finds one item in the target application's menu bar, by
// title, path or path segments, and answers it without pressing it. A failed
// lookup fails the action or answers nothing, as the user chose.
class QxNv_Release_GetMenuItemReference final : public AppIntent {
public:
    static constexpr std::string_view typeName = "QxNv_Release_GetMenuItemReference";
    // Every builder gets this name, but only for the translator comments. The localization keys
    // use the shorter key "GetMenuItemReference" instead.
    static constexpr std::string_view actionName = "Get Menu Item Reference";

    // This is the shared definition, whose takesAnyProgram flag lets the user pick any program and
    // not only a browser.
    Parameter<TargetContext> targetContext{menuTargetContextParameter()};
    // It uses the shared "intent.general" keys and menuSelectionDescription(false), so its help
    // text lists title, path and segmented path but no reference option.
    Parameter<MenuItemBasicsSelection> menuItemBasicsSelection{{
        .name = "menuItemBasicsSelection",
        .title = {"intent.general.parameter.menuItemBasicsSelection.title", "Targeting options",
                  "Shared Shortcuts label for choosing the menu item basics selection used by an action; displayed as "
                  "\"Targeting options\"."},
        .description = LocalizedText{"intent.general.parameter.menuItemBasicsSelection.description",
                                     menuSelectionDescription(false),
                                     sharedInputHelpComment("menu item basics selection",
                                                            menuSelectionDescription(false))},
        .defaultValue = MenuItemBasicsSelection::title,
    }};
    // The parameter "title"; the member has another name because an
    // action's `title()` is its own name.
    TextParameter titleText{menuTextParameter(
        actionName, "GetMenuItemReference", "title", "title", "Menu item title",
        "intent.GetMenuItemReference.parameter.title.description",
        "The menu item label as it occurs in the actual menu. Depending on the selected filter criteria, a partial "
        "title might be enough.")};
    Parameter<StringFilterEnum> titleFilterSelection{titleFilterParameter(actionName, "GetMenuItemReference")};
    // Passing menuItemPathDescriptionKey makes menuTextParameter attach the shared "menu item
    // path" translator comment instead of one naming this action.
    TextParameter path{menuTextParameter(actionName, "GetMenuItemReference", "path", "path", "Menu item path",
                                         std::string(menuItemPathDescriptionKey), std::string(menuItemPathDescription))};
    // This defaults to false, so lookups are case-sensitive unless the user turns this on.
    Parameter<bool> isFilterCaseInsensitive{
        caseInsensitiveParameter(actionName, "GetMenuItemReference", "Case-insensitive lookup")};
    TextParameter mainMenuItem{menuTextParameter(
        actionName, "GetMenuItemReference", "mainMenuItem", "main menu item", "Main menu title",
        "intent.GetMenuItemReference.parameter.mainMenuItem.description",
        "The first segment of a menu item's path, e.g. `View` or `Edit` etc.")};
    // These four follow the main menu item. Each one gets its own definition from
    // segmentParameter.
    TextParameter pathSegment1{segmentParameter(1)};
    TextParameter pathSegment2{segmentParameter(2)};
    TextParameter pathSegment3{segmentParameter(3)};
    TextParameter pathSegment4{segmentParameter(4)};
    // This defaults to ErrorHandlingSelection::raiseError, so a failed lookup fails the workflow
    // unless the user picks the other option.
    Parameter<ErrorHandlingSelection> errorHandlingOption{errorHandlingParameter(
        actionName, "GetMenuItemReference", "If menu item can't be found", errorHandlingDescription)};

    LocalizedText title() const override;
    ParameterSummary parameterSummary() const override;
    // Each of the twelve inputs declared above appears here once. In this order, path comes before
    // the case flag; SelectMenuItem lists them the other way round.
    std::vector<ParameterBase*> parameters() override {
        return {&targetContext, &menuItemBasicsSelection, &titleText,        &titleFilterSelection, &path,
                &isFilterCaseInsensitive, &mainMenuItem, &pathSegment1, &pathSegment2, &pathSegment3,
                &pathSegment4, &errorHandlingOption};
    }
    std::expected<IntentResult, IntentError> perform() override;

private:
    // This is the help text passed to errorHandlingParameter. Because it contains "Navorel",
    // inputHelpComment adds "Keep Navorel verbatim." to its translator comment.
    static constexpr std::string_view errorHandlingDescription =
        "If the specified menu item couldn't be found, the action can either cancel the workflow and raise an error, "
        "or it could silently and gracefully just return nothing. This might be preferable if you don't want the "
        "workflow to stop while being able to check for its return value in an \"If\" block down the line.\n\n"
        "On success, it returns a menu item reference which can be used as input in other menu actions of Navorel.";

    // This builds the definition for path segment `number`, where `number` runs from 1 to 4 as
    // used above.
    static ParameterDefinition<std::optional<std::string>> segmentParameter(int number);
};

} // namespace navorel
