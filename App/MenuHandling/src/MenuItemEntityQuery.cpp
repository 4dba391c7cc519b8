/*
 * Keeps the 1000 most recently handed-out menu items in one process-wide deque guarded by a mutex,
 * and answers identifier lookups from it. MenuItemEntityQuery and the entity's default query both
 * read this same store.
 */
#include "MenuHandling/MenuItemEntityQuery.h"

#include <algorithm>

namespace navorel {

HandedOutMenuItems& HandedOutMenuItems::shared() {
    // One store per process, created on first use.
    static HandedOutMenuItems items;
    return items;
}

void HandedOutMenuItems::remember(const MenuItemEntity& item) {
    // Identifiers are fresh for every reference, so an item is never kept twice.
    std::lock_guard lock(mutex_);
    items_.push_back(item);
    // Keeps at most capacity entries: the 1001st remember drops the oldest.
    if (items_.size() > capacity) items_.pop_front();
}

std::vector<MenuItemEntity> HandedOutMenuItems::find(const std::vector<std::string>& identifiers) const {
    std::lock_guard lock(mutex_);
    std::vector<MenuItemEntity> found;
    for (const auto& identifier : identifiers) {
        // Searches from newest to oldest. Results follow the order of the request, and identifiers
        // not found are dropped.
        auto item = std::find_if(items_.rbegin(), items_.rend(),
                                 [&](const MenuItemEntity& kept) { return kept.id == identifier; });
        if (item != items_.rend()) found.push_back(*item);
    }
    return found;
}

std::vector<MenuItemEntity> MenuItemEntityQuery::entitiesFor(const std::vector<std::string>& identifiers) const {
    return HandedOutMenuItems::shared().find(identifiers);
}

std::shared_ptr<const EntityQuery<MenuItemEntity>> AppEntityDefinition<MenuItemEntity>::defaultQuery() {
    // Returns the same query instance on every call.
    static const auto query = std::make_shared<const MenuItemEntityQuery>();
    return query;
}

} // namespace navorel
