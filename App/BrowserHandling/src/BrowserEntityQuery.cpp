#include "BrowserHandling/BrowserEntityQuery.h"

#include "BrowserHandling/BrowserTargetContextsProvider.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextQuery.h"
#include "EntityIdentifiers.h"

namespace navorel {

namespace {

template <class Entity>
std::optional<Entity> entityForIdentifier(const std::string& identifier) {
    const auto colon = identifier.find(':');
    if (identifier.empty() || colon == 0 || colon + 1 == identifier.size()) return std::nullopt;
    Entity entity;
    if (colon == std::string::npos) {
        auto target = BrowserTargetContextsProvider().defaultResult();
        if (!target) return std::nullopt;
        entity.fullID = entity_identifiers::fullID(*target, identifier);
        entity.targetContext = std::move(*target);
        return entity;
    }
    // An installed browser is the same target context whether it runs or
    // not, so only another one costs a look at the running processes.
    const std::string browser = identifier.substr(0, colon);
    if (auto installed = installedSupportedBrowser(browser)) {
        entity.targetContext = std::move(*installed);
    } else {
        auto targets = TargetContextQuery().entitiesFor({browser});
        if (targets.empty()) return std::nullopt;
        entity.targetContext = std::move(targets.front());
    }
    entity.fullID = identifier;
    return entity;
}

} // namespace

std::optional<BrowserTabEntity> browserTabForIdentifier(const std::string& identifier) {
    return entityForIdentifier<BrowserTabEntity>(identifier);
}

std::optional<BrowserWindowEntity> browserWindowForIdentifier(const std::string& identifier) {
    return entityForIdentifier<BrowserWindowEntity>(identifier);
}

} // namespace navorel
