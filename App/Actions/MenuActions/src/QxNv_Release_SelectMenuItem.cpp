/*
 * Presses a menu item found by title filter, full path, segmented path or an entity from an
 * earlier lookup. perform checks the input the mode needs, resolves the target through
 * resolveFrontmostBrowser, and writes the resolved target back. It then activates that target in
 * every mode and holds its turn, and find locates the item. On success the item is clicked, the
 * turn released and the post-action delay observed. Unlike the lookup-only action there is no
 * option to return nothing, so every failed lookup ends as an error.
 */
#include "MenuActions/QxNv_Release_SelectMenuItem.h"

#include "Lifecycle/DelayedShutdown.h"
#include "TabActions/BrowserActionFrame.h"

namespace navorel {

// Same numbering as the lookup action's segment parameters, under SelectMenuItem keys: number 4
// gives "pathSegment4" and "Sub-menu or item #4".
ParameterDefinition<std::optional<std::string>> QxNv_Release_SelectMenuItem::segmentParameter(int number) {
    const std::string name = "pathSegment" + std::to_string(number);
    return menuTextParameter(actionName, "SelectMenuItem", name, "path segment" + std::to_string(number),
                             "Sub-menu or item #" + std::to_string(number),
                             "intent.SelectMenuItem.parameter." + name + ".description",
                             "The next segment of the menu item's path.");
}

LocalizedText QxNv_Release_SelectMenuItem::title() const {
    return {"intent.SelectMenuItem.title", "Select Menu Item",
            "Title of the Select Menu Item action in Shortcuts; displayed as \"Select Menu Item\". Production has no "
            "build suffix. The Debug build suffix distinguishes its app variant in Shortcuts."};
}

ParameterSummary QxNv_Release_SelectMenuItem::parameterSummary() const {
    using S = ParameterSummary;
    // Shown under the sentence in the title, path and segmentedPath cases.
    const std::vector<const ParameterBase*> below{&isFilterCaseInsensitive, &postActionDelay};
    const std::string prefix = "intent.SelectMenuItem.parameterSummary.selectionOption.";
    // The reference sentence leaves out targetContext and the case flag because the entity brings
    // its own application and path; the title mode falls to the default sentence.
    return S::switchOn(
        selectionOption,
        {S::whenValue(MenuItemFullSelection::path,
                      S::sentence(prefix + "path ", "Select menu item by ${selectionOption} ${path} in ${targetContext}",
                                  {&path, &selectionOption, &targetContext}, below)),
         S::whenValue(MenuItemFullSelection::segmentedPath,
                      S::sentence(prefix + "segmentedPath ",
                                  "Select menu item by ${selectionOption} ${mainMenuItem} > ${pathSegment1} > "
                                  "${pathSegment2} > ${pathSegment3} > ${pathSegment4} in ${targetContext}",
                                  {&mainMenuItem, &pathSegment1, &pathSegment2, &pathSegment3, &pathSegment4,
                                   &selectionOption, &targetContext},
                                  below)),
         S::whenValue(MenuItemFullSelection::reference,
                      S::sentence(prefix + "reference ", "Select menu item by ${selectionOption} ${menuItem}",
                                  {&menuItem, &selectionOption}, {&postActionDelay}))},
        S::sentence(prefix + "defaultCase ",
                    "Select menu item by ${selectionOption} that ${titleFilterSelection} ${title} in ${targetContext}",
                    {&selectionOption, &targetContext, &titleText, &titleFilterSelection}, below));
}

// Locates the item for the current mode. For a reference it resolves against the entity's own
// running application, and for the other modes it runs a MenuItemQuery against the activated one.
std::expected<AllyMenuItem, AllyError>
QxNv_Release_SelectMenuItem::find(const std::shared_ptr<RunningApplication>& application) const {
    // The entity names its own application; the activated one plays no part.
    if (selectionOption.value() == MenuItemFullSelection::reference) {
        // perform has already returned when no entity was given, so this dereference relies on
        // that check.
        const MenuItemEntity& entity = *menuItem.value();
        auto running = entity.app.runningApplication();
        // An entity whose application is not running fails here instead of being looked up.
        if (!running) return std::unexpected(AllyError::appCouldNotBeActivated);
        return unlessQuit(entity.resolveMenuItem(running), *running);
    }
    // selection is left out here and set by the switch below, which maps the wider option onto the
    // lookup's three modes.
    MenuItemQuery query{.title = titleText.value(),
                        .titleFilter = titleFilterSelection.value(),
                        .path = path.value(),
                        .pathSegments = {mainMenuItem.value(), pathSegment1.value(), pathSegment2.value(),
                                         pathSegment3.value(), pathSegment4.value()},
                        .isCaseInsensitive = isFilterCaseInsensitive.value()};
    switch (selectionOption.value()) {
    case MenuItemFullSelection::path: query.selection = MenuItemBasicsSelection::path; break;
    case MenuItemFullSelection::segmentedPath: query.selection = MenuItemBasicsSelection::segmentedPath; break;
    // Title, and any value not listed, is looked up as a title filter.
    default: query.selection = MenuItemBasicsSelection::title; break;
    }
    return findMenuItem(application, query);
}

std::expected<IntentResult, IntentError> QxNv_Release_SelectMenuItem::perform() {
    switch (selectionOption.value()) {
    case MenuItemFullSelection::title:
        if (auto given = requireText(titleText); !given) return std::unexpected(given.error());
        break;
    case MenuItemFullSelection::path:
        if (auto given = requireText(path); !given) return std::unexpected(given.error());
        break;
    case MenuItemFullSelection::reference:
        // A reference needs an entity; the error comes from the parameter itself, so it names
        // menuItem.
        if (!menuItem.value()) return std::unexpected(menuItem.needsValueError());
        break;
    // Segments need no text up front; the lookup answers for empty ones.
    case MenuItemFullSelection::segmentedPath:
        break;
    }
    activateDelayedShutdownForAction();

    // The resolved target replaces the given one, so activation and any error message below use
    // it.
    auto target = resolveFrontmostBrowser(targetContext.value());
    if (!target) return std::unexpected(target.error());
    targetContext.set(*target);

    // Activated in every mode, the reference mode included.
    // Its turn is held until the item is pressed.
    auto activated = activateMenuTarget(targetContext.value(), typeName);
    if (!activated) return std::unexpected(activated.error());

    const auto item = find(activated->application);
    if (!item) {
        // A failed lookup names the program the item was sought in: the entity's application for a
        // reference, otherwise the target.
        const bool byReference = selectionOption.value() == MenuItemFullSelection::reference;
        const std::string appName = byReference ? menuItem.value()->app.name() : targetContext.value().name();
        return std::unexpected(lookupError(item.error(), appName, {.title = titleText.value()}));
    }
    // Clicked while the target's turn is still held; the turn is released only afterwards.
    item->click();
    activated->turn.reset();
    // The pause follows only a successful press; every failure has returned before this point.
    pauseAfterSelecting(postActionDelay.value());
    return menuItemResult(*item);
}

} // namespace navorel
