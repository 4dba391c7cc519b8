/*
 * Turns decoded window data into the entity handed to Shortcuts, and describes that entity's type
 * name, display form and properties. makeBrowserWindowEntity converts the active tab and each
 * listed tab with makeBrowserTabEntity under the same target context. It also prefixes the
 * window's identifier with the target's id, and id() strips that prefix again. Display strings and
 * property titles are LocalizedText values built from a key, an English default and a note for
 * translators.
 */
#include "BrowserHandling/BrowserWindowEntity.h"

#include "BrowserHandling/EntityIdentifiers.h"
#include "Intents/IntentValue.h"

namespace navorel {

namespace {

// Keys follow one pattern: property "tabs" gives "entity.BrowserWindowEntity.property.tabs".
LocalizedText propertyTitle(std::string_view property, std::string englishDefault, std::string comment) {
    return {"entity.BrowserWindowEntity.property." + std::string(property), std::move(englishDefault),
            std::move(comment)};
}

} // namespace

// Only the part after the first colon of fullID is returned, so the browser's own identifier comes
// back intact even when it holds colons: "t:12:3" gives "12:3".
std::string BrowserWindowEntity::id() const { return entity_identifiers::browserLevelID(fullID); }

BrowserWindowEntity makeBrowserWindowEntity(const BrowserWindowData& windowData, const TargetContext& targetContext) {
    BrowserWindowEntity window;
    // The active tab is converted on its own from windowData.activeTab, so it is a separate entity
    // and not an element of tabs.
    window.activeTab = makeBrowserTabEntity(windowData.activeTab, targetContext);
    window.fullID = entity_identifiers::fullID(targetContext, windowData.windowID);
    window.isPrivate = windowData.isPrivate;
    window.isVisible = windowData.isVisible;
    window.targetContext = targetContext;
    // Reserving first avoids regrowing the vector. Tabs keep the order of tabsList.
    window.tabs.reserve(windowData.tabsList.size());
    for (const auto& tabData : windowData.tabsList) window.tabs.push_back(makeBrowserTabEntity(tabData, targetContext));
    window.windowTitle = windowData.windowTitle;
    return window;
}

LocalizedText AppEntityDefinition<BrowserWindowEntity>::typeDisplayRepresentation() {
    return {"entity.BrowserWindowEntity.typeDisplayRepresentation", "Browser Window",
            "Type name of a browser window returned to Shortcuts."};
}

DisplayRepresentation AppEntityDefinition<BrowserWindowEntity>::displayRepresentation(
    const BrowserWindowEntity& window) {
    // The two %@ placeholders are filled in order: first the window's title, then the name of the
    // browser from its target context.
    return {{"entity.browser.displayTitle", "%@ [%@]",
             "How Shortcuts shows a browser tab or window: its title, then the browser's name in square brackets.",
             {window.windowTitle, window.targetContext.name()}}};
}

const std::vector<EntityProperty<BrowserWindowEntity>>& AppEntityDefinition<BrowserWindowEntity>::properties() {
    using Window = BrowserWindowEntity;
    // As a function-local static, the list is built once on the first call (thread-safely under
    // C++ rules) and returned by reference on every later call. Entries appear in the order given
    // here.
    static const std::vector<EntityProperty<Window>> list{
        entityProperty("targetContext", &Window::targetContext,
                       propertyTitle("targetContext", "Browser",
                                     "Property of a browser window: the browser it belongs to.")),
        entityProperty("windowTitle", &Window::windowTitle,
                       propertyTitle("windowTitle", "Window Title", "Property of a browser window: its title.")),
        entityProperty("tabs", &Window::tabs,
                       propertyTitle("tabs", "Tabs", "Property of a browser window: the tabs it holds.")),
        entityProperty("activeTab", &Window::activeTab,
                       propertyTitle("activeTab", "Active Tab",
                                     "Property of a browser window: the tab currently shown in it.")),
        entityProperty("isPrivate", &Window::isPrivate,
                       propertyTitle("isPrivate", "Is Private?",
                                     "Property of a browser window: whether it is a private (incognito) window.")),
        entityProperty("isVisible", &Window::isVisible,
                       propertyTitle("isVisible", "Is Visible?",
                                     "Property of a browser window: whether the browser reports it as visible.")),
        entityProperty("fullID", &Window::fullID,
                       propertyTitle("fullID", "Internal ID",
                                     "Property of a browser window: the identifier Navorel uses to find the window "
                                     "again.")),
    };
    return list;
}

} // namespace navorel
