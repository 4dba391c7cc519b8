/*
 * Tries two alternative menu items and presses the first that is found and enabled. Small
 * factories build the numbered parameter definitions for the two alternatives. requiredTexts
 * decides which texts the current mode demands, and query(n) turns alternative n's values into a
 * MenuItemQuery. perform checks those texts, resolves and activates the target, looks up both
 * alternatives, and chooses one to press. When none can be pressed it reports either a lookup
 * error for one alternative or an inactive-item error, unless errorHandlingOption asks for
 * nothing.
 */
#include "MenuActions/QxNv_Release_SelectMenuItemEitherOr.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

namespace {
// One key shared by every factory below, so all parameter keys sit under SelectMenuItemEitherOr.
constexpr std::string_view actionKey = "SelectMenuItemEitherOr";
}

// Item 1 gives the parameter name "title1"; the English title is passed in by the caller.
ParameterDefinition<std::optional<std::string>> QxNv_Release_SelectMenuItemEitherOr::titleParameter(int item,
                                                                                                    std::string englishTitle) {
    const std::string name = "title" + std::to_string(item);
    return menuTextParameter(actionName, actionKey, name, name, std::move(englishTitle),
                             "intent.SelectMenuItemEitherOr.parameter." + name + ".description",
                             "The menu item label as it occurs in the actual menu. Depending on the selected filter "
                             "criteria, a partial title might be enough.");
}

// Every path parameter shares one description key and text; only the name and label carry the
// number.
ParameterDefinition<std::optional<std::string>> QxNv_Release_SelectMenuItemEitherOr::pathParameter(int item) {
    const std::string name = "path" + std::to_string(item);
    return menuTextParameter(actionName, actionKey, name, name, "Menu item path #" + std::to_string(item),
                             std::string(menuItemPathDescriptionKey), std::string(menuItemPathDescription));
}

// Item 2 gives the name "path2MainMenuItem" and the identifier "path2 main menu item".
ParameterDefinition<std::optional<std::string>> QxNv_Release_SelectMenuItemEitherOr::mainMenuParameter(int item) {
    const std::string path = "path" + std::to_string(item);
    const std::string name = path + "MainMenuItem";
    return menuTextParameter(actionName, actionKey, name, path + " main menu item",
                             "Main menu title #" + std::to_string(item),
                             "intent.SelectMenuItemEitherOr.parameter." + name + ".description",
                             "The first segment of a menu item's path, e.g. `View` or `Edit` etc.");
}

// Item 2 and number 3 give the name "path2Segment3" and the label "Sub-menu or item #2.3".
ParameterDefinition<std::optional<std::string>> QxNv_Release_SelectMenuItemEitherOr::segmentParameter(int item,
                                                                                                      int number) {
    const std::string path = "path" + std::to_string(item);
    const std::string name = path + "Segment" + std::to_string(number);
    return menuTextParameter(actionName, actionKey, name, path + " segment" + std::to_string(number),
                             "Sub-menu or item #" + std::to_string(item) + "." + std::to_string(number),
                             "intent.SelectMenuItemEitherOr.parameter." + name + ".description",
                             "The next segment of the menu item's path.");
}

LocalizedText QxNv_Release_SelectMenuItemEitherOr::title() const {
    return {"intent.SelectMenuItemEitherOr.title", "Select Menu Item Either/Or",
            "Title of the Select Menu Item Either Or action in Shortcuts; displayed as \"Select Menu Item Either/Or\". "
            "Production has no build suffix. The Debug build suffix distinguishes its app variant in Shortcuts."};
}

ParameterSummary QxNv_Release_SelectMenuItemEitherOr::parameterSummary() const {
    using S = ParameterSummary;
    // errorHandlingOption is shown here, which the single Select action lacks.
    const std::vector<const ParameterBase*> below{&isFilterCaseInsensitive, &postActionDelay, &errorHandlingOption};
    const std::string prefix = "intent.SelectMenuItemEitherOr.parameterSummary.";
    return S::switchOn(
        menuItemBasicsSelection,
        {S::whenValue(MenuItemBasicsSelection::path,
                      S::sentence(prefix + "menuItemBasicsSelection.path ",
                                  "Select menu item by ${menuItemBasicsSelection} ${path1} or else ${path2} in "
                                  "${targetContext}",
                                  {&menuItemBasicsSelection, &path1, &path2, &targetContext}, below)),
         S::whenValue(MenuItemBasicsSelection::segmentedPath,
                      S::sentence(prefix + "menuItemBasicsSelection.segmentedPath ",
                                  "Select menu item by ${menuItemBasicsSelection} ${path1MainMenuItem} > "
                                  "${path1Segment1} > ${path1Segment2} > ${path1Segment3} > ${path1Segment4} or else "
                                  "${path2MainMenuItem} > ${path2Segment1} > ${path2Segment2} > ${path2Segment3} > "
                                  "${path2Segment4} in ${targetContext}",
                                  {&menuItemBasicsSelection, &path1MainMenuItem, &path1Segment1, &path1Segment2,
                                   &path1Segment3, &path1Segment4, &path2MainMenuItem, &path2Segment1, &path2Segment2,
                                   &path2Segment3, &path2Segment4, &targetContext},
                                  below))},
        S::sentence(prefix + "defaultCase ",
                    "Select menu item by ${menuItemBasicsSelection} that ${titleFilterSelection} ${title1} or else "
                    "${title2} in ${targetContext}",
                    {&menuItemBasicsSelection, &targetContext, &title1, &title2, &titleFilterSelection}, below));
}

// Lists the texts that must be non-blank, alternative 1 first so that its absence is reported
// before alternative 2's. In segmentedPath mode only the two main menu items are demanded;
// segments stay optional. Any other value demands nothing.
std::vector<const TextParameter*> QxNv_Release_SelectMenuItemEitherOr::requiredTexts() const {
    switch (menuItemBasicsSelection.value()) {
    case MenuItemBasicsSelection::title: return {&title1, &title2};
    case MenuItemBasicsSelection::path: return {&path1, &path2};
    case MenuItemBasicsSelection::segmentedPath: return {&path1MainMenuItem, &path2MainMenuItem};
    }
    return {};
}

// Item 1 takes the first set of values; any other number takes the second set.
MenuItemQuery QxNv_Release_SelectMenuItemEitherOr::query(int item) const {
    const bool first = item == 1;
    return {.selection = menuItemBasicsSelection.value(),
            .title = (first ? title1 : title2).value(),
            .titleFilter = titleFilterSelection.value(),
            .path = (first ? path1 : path2).value(),
            .pathSegments = first ? std::vector{path1MainMenuItem.value(), path1Segment1.value(), path1Segment2.value(),
                                                path1Segment3.value(), path1Segment4.value()}
                                  : std::vector{path2MainMenuItem.value(), path2Segment1.value(), path2Segment2.value(),
                                                path2Segment3.value(), path2Segment4.value()},
            .isCaseInsensitive = isFilterCaseInsensitive.value()};
}

std::expected<IntentResult, IntentError> QxNv_Release_SelectMenuItemEitherOr::perform() {
    // Stops at the first blank text in requiredTexts order, before anything is activated.
    for (const auto* text : requiredTexts()) {
        if (auto given = requireText(*text); !given) return std::unexpected(given.error());
    }
    activateDelayedShutdownForAction();

    auto target = resolveFrontmostBrowser(targetContext.value());
    if (!target) return std::unexpected(target.error());
    targetContext.set(*target);

    // Its turn is held until the item is pressed.
    auto activated = activateMenuTarget(targetContext.value(), std::nullopt);
    if (!activated) return std::unexpected(activated.error());
    const auto& application = activated->application;

    // Both alternatives are looked up before either is judged, so both errors are at hand when
    // both fail.
    const auto item1 = findMenuItem(application, query(1));
    const auto item2 = findMenuItem(application, query(2));
    const bool returnsNothing = errorHandlingOption.value() == ErrorHandlingSelection::returnNothing;
    // Both failed to be found, so a lookup error is reported; returnNothing turns this into an
    // empty result.
    if (!item1 && !item2) {
        if (returnsNothing) return IntentResult::result();
        // reportedError chooses which failure to show, and the query of the alternative that
        // produced it is passed along. For example, an invalid regular expression in title2 beats
        // title1's not-found, and the message quotes title2. When both errors are equal,
        // alternative 1's query is used.
        const AllyError error = reportedError(item1.error(), item2.error());
        return std::unexpected(lookupError(error, targetContext.value().name(), query(error == item1.error() ? 1 : 2)));
    }
    // Item 2's state is read only when item 1 can't be pressed.
    const AllyMenuItem* chosen = nullptr;
    // A found item that is disabled is passed over; alternative 2 is tried next.
    if (item1 && item1->isEnabled()) chosen = &*item1;
    else if (item2 && item2->isEnabled()) chosen = &*item2;
    // Reached when at least one alternative was found but none is enabled. Alternative 1 missing
    // and alternative 2 disabled therefore gives menuItemInactive, not menuItemNotFound.
    if (!chosen) {
        if (returnsNothing) return IntentResult::result();
        return std::unexpected(actionError(AllyError::menuItemInactive));
    }

    // Pressed with the turn held, then the turn is released and the delay observed, only on
    // success.
    chosen->click();
    activated->turn.reset();
    pauseAfterSelecting(postActionDelay.value());
    return menuItemResult(*chosen);
}

} // namespace navorel
