#include "BrowserHandling/TargetContextQuery.h"

#include "BrowserHandling/TargetContextManager.h"

#include <algorithm>

namespace navorel {

std::vector<TargetContext> TargetContextQuery::entitiesFor(const std::vector<std::string>& identifiers) const {
    std::vector<TargetContext> found;
    for (const auto& section : TargetContextManager::browserPickerSections(true, true, true)) {
        for (const auto& item : section.items) {
            if (std::find(identifiers.begin(), identifiers.end(), item.id()) != identifiers.end()) found.push_back(item);
        }
    }
    return found;
}

std::vector<TargetContext> TargetContextQuery::entitiesMatching(const std::string& /*text*/) const { return {}; }

} // namespace navorel
