/*
 * Builds snapshots of menu items and finds those items again later. make copies an item's path and
 * its application's target into a new entity, then stores it in the shared HandedOutMenuItems so
 * it can come back by identifier. The resolve methods take the target's current running process
 * and walk its menu bar by the stored segments. The AppEntityDefinition members give the entity's
 * type name, display text and properties.
 */
#include "MenuHandling/MenuItemEntity.h"
#include "MenuHandling/MenuItemEntityQuery.h"

#include "AllyKit/AllyMenuBar.h"
#include "Intents/IntentValue.h"
#include "ULID/ULID.h"

namespace navorel {

// Each construction, the default one included, draws a new ULID, so two snapshots of the same item
// never share an identifier.
MenuItemEntity::MenuItemEntity() : id(ULID::generate().string()) {}

std::optional<MenuItemEntity> MenuItemEntity::make(const AllyMenuItem& menuItem) {
    const auto& running = menuItem.app()->app();
    // An item whose application has no running process yields none.
    if (!running) return std::nullopt;
    auto target = TargetContext::fromRunningApplication(*running);
    // A target that cannot be built yields none, and nothing is remembered.
    if (!target) return std::nullopt;
    MenuItemEntity entity;
    entity.app = std::move(*target);
    entity.path = menuItem.path();
    entity.pathSegments = menuItem.pathSegments();
    // Only a complete entity is remembered, so a failed make leaves the store untouched.
    HandedOutMenuItems::shared().remember(entity);
    return entity;
}

std::expected<AllyMenuItem, AllyError> MenuItemEntity::resolveMenuItem() const {
    auto running = app.runningApplication();
    // Uses only an already running process and launches nothing, so an application that is gone
    // answers appCouldNotBeActivated.
    if (!running) return std::unexpected(AllyError::appCouldNotBeActivated);
    return resolveMenuItem(running);
}

std::expected<AllyMenuItem, AllyError>
MenuItemEntity::resolveMenuItem(const std::shared_ptr<RunningApplication>& running) const {
    // false asks for an exact-case match of each segment, so an item renamed from "Show Sidebar"
    // to "Hide Sidebar" is no longer found.
    return AllyMenuItem::lookUp(running, [&](const AllyMenuBar& bar) { return bar.findMenuItem(pathSegments, false); });
}

std::optional<AllyMenuItem> MenuItemEntity::liveMenuItem() const {
    auto item = resolveMenuItem();
    // Any lookup error becomes none, and its kind is lost.
    if (!item) return std::nullopt;
    return std::move(*item);
}

LocalizedText AppEntityDefinition<MenuItemEntity>::typeDisplayRepresentation() {
    return {"entity.MenuItemEntity.typeDisplayRepresentation", "Menu Item (Navorel, static snapshot)",
            "Type name for a menu item reference returned to Shortcuts; displayed as \"Menu Item (Navorel, static "
            "snapshot)\". Keep Navorel verbatim."};
}

DisplayRepresentation AppEntityDefinition<MenuItemEntity>::displayRepresentation(const MenuItemEntity& item) {
    // For the application "Example" and the path "File > New Window", this gives "Example: File >
    // New Window".
    return {LocalizedText::verbatim(item.app.name() + ": " + item.path)};
}

const std::vector<EntityProperty<MenuItemEntity>>& AppEntityDefinition<MenuItemEntity>::properties() {
    // Built once. path, pathSegments and app carry titles; id has none.
    static const std::vector<EntityProperty<MenuItemEntity>> list{
        entityProperty("path", &MenuItemEntity::path,
                       LocalizedText{"entity.MenuItemEntity.property.path", "Menu Path",
                                     "Label for the complete hierarchy leading to this browser menu item; displayed as "
                                     "\"Menu Path\"."}),
        entityProperty("pathSegments", &MenuItemEntity::pathSegments,
                       LocalizedText{"entity.MenuItemEntity.property.pathSegments", "Menu Path Segments",
                                     "Label for the individual menu titles that make up this item's hierarchy; displayed "
                                     "as \"Menu Path Segments\"."}),
        entityProperty("app", &MenuItemEntity::app,
                       LocalizedText{"entity.MenuItemEntity.property.app", "App",
                                     "Label for the browser application whose menu contains this item; displayed as "
                                     "\"App\"."}),
        // Untitled: it travels with the entity but is not shown.
        entityProperty("id", &MenuItemEntity::id),
    };
    return list;
}

} // namespace navorel
