#pragma once

#include "BrowserHandling/BrowserTabEntity.h"
#include "BrowserHandling/BrowserWindowData.h"

#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// A browser window as the window actions hand it to the workflow tool and
// take it back; like a tab, it carries the browser it came from.
struct BrowserWindowEntity {
    TargetContext targetContext{"", ""};
    std::string windowTitle;
    std::vector<BrowserTabEntity> tabs;
    BrowserTabEntity activeTab;
    bool isPrivate = false;
    bool isVisible = false;
    // The target's id, a colon and the browser's own window identifier.
    std::string fullID;

    // The browser's own window identifier, as the family libraries take it.
    std::string id() const;

    friend bool operator==(const BrowserWindowEntity&, const BrowserWindowEntity&) = default;
};

// The entity of a window record from a script run against `targetContext`.
// A window with a single tab lists that tab twice in `tabs` (two equal
// entries, not one); every other tab count is listed as it is.
BrowserWindowEntity makeBrowserWindowEntity(const BrowserWindowData& windowData, const TargetContext& targetContext);

template <>
struct AppEntityDefinition<BrowserWindowEntity> {
    static constexpr std::string_view typeName = "BrowserWindowEntity";
    static LocalizedText typeDisplayRepresentation();
    static std::string identifier(const BrowserWindowEntity& window) { return window.id(); }
    static DisplayRepresentation displayRepresentation(const BrowserWindowEntity& window);
    static const std::vector<EntityProperty<BrowserWindowEntity>>& properties();
};

} // namespace navorel
