/*
 * Looks up one menu item in a target application's menu bar and hands it back as a result without
 * pressing it. The item can be named by a title filter, a full path or a segmented path. perform
 * first checks that the mode has the text it needs, then activates the target and releases its
 * turn at once. It builds one MenuItemQuery from every parameter and passes it to findMenuItem. A
 * failed lookup becomes either an empty result or an error, as errorHandlingOption says, while
 * parameterSummary picks the sentence Shortcuts shows for each mode.
 */
#include "MenuActions/QxNv_Release_GetMenuItemReference.h"

#include "Lifecycle/DelayedShutdown.h"

namespace navorel {

// Builds the definition of one numbered path segment: number 2 gives the name "pathSegment2", the
// label "Sub-menu or item #2" and the description key
// "intent.GetMenuItemReference.parameter.pathSegment2.description".
ParameterDefinition<std::optional<std::string>> QxNv_Release_GetMenuItemReference::segmentParameter(int number) {
    const std::string name = "pathSegment" + std::to_string(number);
    return menuTextParameter(actionName, "GetMenuItemReference", name, "path segment" + std::to_string(number),
                             "Sub-menu or item #" + std::to_string(number),
                             "intent.GetMenuItemReference.parameter." + name + ".description",
                             "The next segment of the menu item's path.");
}

LocalizedText QxNv_Release_GetMenuItemReference::title() const {
    return {"intent.GetMenuItemReference.title", "Get Menu Item",
            "Title of the Get Menu Item Reference action in Shortcuts; displayed as \"Get Menu Item\". Production has "
            "no build suffix. The Debug build suffix distinguishes its app variant in Shortcuts."};
}

ParameterSummary QxNv_Release_GetMenuItemReference::parameterSummary() const {
    using S = ParameterSummary;
    // These parameters are shown under the sentence in every case, whatever the mode.
    const std::vector<const ParameterBase*> below{&isFilterCaseInsensitive, &errorHandlingOption};
    const std::string prefix = "intent.GetMenuItemReference.parameterSummary.menuItemBasicsSelection.";
    // The title mode has no whenValue entry, so it and any other unmatched value fall to the
    // default sentence.
    return S::switchOn(
        menuItemBasicsSelection,
        {S::whenValue(MenuItemBasicsSelection::path,
                      S::sentence(prefix + "path ",
                                  "Get menu item by ${menuItemBasicsSelection} ${path} in ${targetContext}",
                                  {&menuItemBasicsSelection, &path, &targetContext}, below)),
         S::whenValue(MenuItemBasicsSelection::segmentedPath,
                      S::sentence(prefix + "segmentedPath ",
                                  "Get menu item by ${menuItemBasicsSelection} ${mainMenuItem} > ${pathSegment1} > "
                                  "${pathSegment2} > ${pathSegment3} > ${pathSegment4} in ${targetContext}",
                                  {&mainMenuItem, &menuItemBasicsSelection, &pathSegment1, &pathSegment2,
                                   &pathSegment3, &pathSegment4, &targetContext},
                                  below))},
        S::sentence(prefix + "defaultCase ",
                    "Get menu item by ${menuItemBasicsSelection} that ${titleFilterSelection} ${title} in "
                    "${targetContext}",
                    {&menuItemBasicsSelection, &targetContext, &titleText, &titleFilterSelection}, below));
}

std::expected<IntentResult, IntentError> QxNv_Release_GetMenuItemReference::perform() {
    // Only the title and path modes demand text up front; segmentedPath goes on with empty
    // segments, and the lookup then answers not found.
    if (menuItemBasicsSelection.value() == MenuItemBasicsSelection::title) {
        if (auto given = requireText(titleText); !given) return std::unexpected(given.error());
    } else if (menuItemBasicsSelection.value() == MenuItemBasicsSelection::path) {
        if (auto given = requireText(path); !given) return std::unexpected(given.error());
    }
    // This comes only after the text checks, so a missing text returns before it runs.
    activateDelayedShutdownForAction();

    // The frontmost pseudo-target is whatever application is in front here,
    // browser or not.
    auto activated = activateMenuTarget(targetContext.value(), typeName);
    if (!activated) return std::unexpected(activated.error());
    // Reading the menus moves no focus.
    activated->turn.reset();
    // A reference into activated, which lives until the method returns.
    const auto& application = activated->application;

    // The query carries the values of every mode; findMenuItem goes by selection, so values
    // entered for the other modes are ignored.
    const MenuItemQuery query{.selection = menuItemBasicsSelection.value(),
                              .title = titleText.value(),
                              .titleFilter = titleFilterSelection.value(),
                              .path = path.value(),
                              .pathSegments = {mainMenuItem.value(), pathSegment1.value(), pathSegment2.value(),
                                               pathSegment3.value(), pathSegment4.value()},
                              .isCaseInsensitive = isFilterCaseInsensitive.value()};
    const auto item = findMenuItem(application, query);
    // returnNothing covers only a failed lookup; a failed activation has already returned its
    // error above, whatever this option says.
    if (!item) {
        if (errorHandlingOption.value() == ErrorHandlingSelection::returnNothing) return IntentResult::result();
        // The target's name and the query are passed on so that the message can name the program
        // or the filter as written.
        return std::unexpected(lookupError(item.error(), targetContext.value().name(), query));
    }
    return menuItemResult(*item);
}

} // namespace navorel
