/*
 * Collects enum and entity descriptions by type name, with the first description of a name kept.
 */
#include "Intents/IntentValue.h"

namespace navorel {

// A name already present is left as it is and false tells the caller it was not added.
bool TypeCatalog::addEnum(const std::string& name, nlohmann::json description) {
    if (enums_.contains(name)) return false;
    enums_[name] = std::move(description);
    return true;
}

bool TypeCatalog::addEntity(const std::string& name, nlohmann::json description) {
    if (entities_.contains(name)) return false;
    entities_[name] = std::move(description);
    return true;
}

} // namespace navorel
