#pragma once

#include "MenuHandling/MenuItemEntity.h"
#include "Intents/OptionsProvider.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

// The menu items this application has handed out, so that a workflow step
// may pass one back by its identifier alone (`--param menuItem=<id>`) instead
// of the whole object. A menu item's identifier is made fresh for every
// reference and names nothing outside this process, so only the most recent
// references are kept, and only while the application runs.
class HandedOutMenuItems {
public:
    static constexpr std::size_t capacity = 1000;

    static HandedOutMenuItems& shared();

    void remember(const MenuItemEntity& item);
    std::vector<MenuItemEntity> find(const std::vector<std::string>& identifiers) const;

private:
    mutable std::mutex mutex_;
    std::deque<MenuItemEntity> items_;  // oldest first
};

// Finds the menu items handed out earlier by their identifiers.
class MenuItemEntityQuery final : public EntityQuery<MenuItemEntity> {
public:
    std::vector<MenuItemEntity> entitiesFor(const std::vector<std::string>& identifiers) const override;
};

} // namespace navorel
