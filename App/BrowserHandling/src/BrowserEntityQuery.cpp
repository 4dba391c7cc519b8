/*
 * Resolves stored identifiers to browsers and to tab or window entities. A browser identifier is
 * tried as a desktop entry id, then as an installed supported browser, then through
 * TargetContextQuery. A tab or window identifier is either "browser:rest" or a bare id. In
 * "browser:rest", the part before the first colon goes through that same browser lookup. A bare id
 * is taken to belong to the focussed browser.
 */
#include "BrowserHandling/BrowserEntityQuery.h"

#include "BrowserHandling/BrowserTargetContextsProvider.h"
#include "BrowserHandling/EntityIdentifiers.h"
#include "BrowserHandling/SupportedBrowsers.h"
#include "BrowserHandling/TargetContextQuery.h"
#include "Workspace/LinuxBrowsers.h"

namespace navorel {

namespace {

template <class Entity>
std::optional<Entity> entityForIdentifier(const std::string& identifier) {
    const auto colon = identifier.find(':');
    // Empty text, a leading colon or a trailing colon gives nothing. "a:b:c" names browser "a" and
    // keeps the whole text as the full id.
    if (identifier.empty() || colon == 0 || colon + 1 == identifier.size()) return std::nullopt;
    Entity entity;
    // Without a colon, the id is read as belonging to whatever browser is focussed, and the full
    // id is rebuilt from that browser. With no focussed browser there is no entity.
    if (colon == std::string::npos) {
        auto target = BrowserTargetContextsProvider().defaultResult();
        if (!target) return std::nullopt;
        entity.fullID = entity_identifiers::fullID(*target, identifier);
        entity.targetContext = std::move(*target);
        return entity;
    }
    auto browser = browserForIdentifier(identifier.substr(0, colon));
    if (!browser) return std::nullopt;
    entity.targetContext = std::move(*browser);
    entity.fullID = identifier;
    return entity;
}

} // namespace

std::optional<TargetContext> browserForIdentifier(const std::string& identifier) {
    // A supported browser is named by its desktop entry's id too ("chromium").
    const ChromiumBrowserKind* byEntry = linuxBrowserForDesktopID(identifier + ".desktop");
    const std::string browser = byEntry ? byEntry->bundleIdentifier : identifier;
    if (auto installed = installedSupportedBrowser(browser)) return installed;
    // Falls back to any picker choice or running program with this identifier. When several
    // answer, the first is taken, a running one before an installed one.
    auto found = TargetContextQuery().entitiesFor({browser});
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::optional<BrowserTabEntity> browserTabForIdentifier(const std::string& identifier) {
    return entityForIdentifier<BrowserTabEntity>(identifier);
}

std::optional<BrowserWindowEntity> browserWindowForIdentifier(const std::string& identifier) {
    return entityForIdentifier<BrowserWindowEntity>(identifier);
}

} // namespace navorel
