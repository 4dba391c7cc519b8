/*
 * Builds an action's text keys as "intent.<name>.<rest>"; for example, name "CloseTab" and rest
 * "title" give "intent.CloseTab.title".
 */
#include "TabActions/ActionNaming.h"

namespace navorel {

LocalizedText actionTitle(const ActionNaming& naming) {
    return {actionTextKey(naming, "title"), std::string(naming.title), std::string(naming.titleComment)};
}

std::string actionTextKey(const ActionNaming& naming, std::string_view rest) {
    return "intent." + std::string(naming.name) + "." + std::string(rest);
}

} // namespace navorel
