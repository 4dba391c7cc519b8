/*
 * Answers whether a menu item entity is enabled right now. perform resolves the item live from the
 * entity and turns its enabled state into a yes or no result. No text check and no target
 * activation take place.
 */
#include "MenuActions/QxNv_Release_TestMenuItemForX.h"

#include "Lifecycle/DelayedShutdown.h"

namespace navorel {

LocalizedText QxNv_Release_TestMenuItemForX::title() const {
    return {"intent.TestMenuItemForX.title", "Is Menu Item Enabled?",
            "Title of the Test Menu Item For X action in Shortcuts; displayed as \"Is Menu Item Enabled?\". Production "
            "has no build suffix. The Debug build suffix distinguishes its app variant in Shortcuts."};
}

ParameterSummary QxNv_Release_TestMenuItemForX::parameterSummary() const {
    return ParameterSummary::sentence("intent.TestMenuItemForX.parameterSummary ", "Is ${menuItem} enabled?",
                                      {&menuItem});
}

std::expected<IntentResult, IntentError> QxNv_Release_TestMenuItemForX::perform() {
    activateDelayedShutdownForAction();
    // Read afresh on every run, never taken from the entity.
    const auto item = menuItem.value().liveMenuItem();
    // Any failure to resolve the item answers false rather than an error. This covers a program
    // that isn't running, a moved item and a missing menu bar.
    return IntentResult::result(item ? item->isEnabled() : false);
}

} // namespace navorel
