#pragma once

#include "AllyKit/AllyError.h"
#include "AllyKit/AllyMenuItem.h"
#include "BrowserHandling/TargetContext.h"
#include "Intents/AppEntity.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// A menu item as the menu actions hand it to the workflow tool and take it
// back: a snapshot of where the item was, never the live element. Every use
// walks the application's menus again by the stored segments.
struct MenuItemEntity {
    // How the workflow tool tells entities apart; fresh for every entity.
    std::string id;
    // The segments joined by " > ", for display only.
    std::string path;
    std::vector<std::string> pathSegments;
    TargetContext app{"", ""};

    // An entity without values, with a fresh identifier.
    MenuItemEntity();

    // None when the item's application gives no target (no bundle
    // identifier or no name, or either blank). The entity is remembered, so
    // it can be passed back by its identifier while the application runs.
    static std::optional<MenuItemEntity> make(const AllyMenuItem& menuItem);

    // The item found again, case-sensitively, in the running application;
    // `appCouldNotBeActivated` when it doesn't run, else the errors of
    // `AllyMenuItem::lookUp`. Launches and activates nothing.
    std::expected<AllyMenuItem, AllyError> resolveMenuItem() const;
    // The item found again in `running`, a process of the entity's
    // application the caller already holds (and can ask afterwards whether
    // it still runs).
    std::expected<AllyMenuItem, AllyError> resolveMenuItem(const std::shared_ptr<RunningApplication>& running) const;
    // The same with every failure as none.
    std::optional<AllyMenuItem> liveMenuItem() const;

    friend bool operator==(const MenuItemEntity&, const MenuItemEntity&) = default;
};

template <>
struct AppEntityDefinition<MenuItemEntity> {
    static constexpr std::string_view typeName = "MenuItemEntity";
    static LocalizedText typeDisplayRepresentation();
    static std::string identifier(const MenuItemEntity& item) { return item.id; }
    // The application's name, ": " and the path.
    static DisplayRepresentation displayRepresentation(const MenuItemEntity& item);
    static const std::vector<EntityProperty<MenuItemEntity>>& properties();
    // The items handed out earlier, by identifier (see MenuItemEntityQuery.h).
    static std::shared_ptr<const EntityQuery<MenuItemEntity>> defaultQuery();
};

} // namespace navorel
